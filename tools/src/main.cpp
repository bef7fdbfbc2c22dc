// qorel: check a settings bundle, render its pages for a device, drive the TV
// focus without a television, and pack or unpack bundles.
#include <qorel.h>

#include <iostream>
#include <vector>

#include "commands.h"
#include "reference.h"

int main(int argc, char **argv) {
  // The release, as the packages name it; qorel_version() names the 1.1 interface.
  CLI::App app{"qorel " + std::string(qorel_library_version()) +
                   ": settings pages from template bundles, with TV focus navigation",
               "qorel"};
  app.set_version_flag("--version", std::string(qorel_library_version()));
  app.require_subcommand(1);
  // One option syntax everywhere: on Windows CLI11 would also read "/x" as an
  // option, and with it a path such as /data/bundle.json.
  app.allow_windows_style_options(false);
  std::vector<qt::Command> commands = {
      qt::make_ls(app),     qt::make_lint(app),  qt::make_render(app), qt::make_translate(app),
      qt::make_tv(app),     qt::make_pack(app),  qt::make_unpack(app), qt::make_preview(app),
      qt::make_schema(app), qt::make_pages(app), qt::make_matrix(app), qt::make_diff(app),
      qt::make_search(app), qt::make_lsp(app)};
  if (argc == 2 && std::string(argv[1]) == qt::kReferenceFlag) return qt::print_reference(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    int rc = app.exit(e);
    return rc == 0 ? qt::finish_output(qt::kOk) : qt::kUsage;
  }
  for (const auto &c : commands)
    if (c.app->parsed()) return qt::finish_output(c.run());
  return qt::kUsage;
}
