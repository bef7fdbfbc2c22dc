/* A minimal host of qorel: load a bundle, describe the running application,
 * render one page, read its nodes and print the whole page as JSON.
 *
 * Every text the library returns is owned by the library, so the host frees
 * nothing; it copies what it wants to keep before the next call that returns
 * text through the same buffer.
 *
 * Usage: minimal_host BUNDLE [TEMPLATE [PAGE]]
 */
#include <qorel.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  const char *bundle = argc > 1 ? argv[1] : "sample.bundle.json";
  const char *template_name = argc > 2 ? argv[2] : "settings.json";
  const char *page = argc > 3 ? argv[3] : "playback";

  if (qorel_load_bundle_file(bundle) != 0) {
    fprintf(stderr, "cannot load %s: %s\n", bundle, qorel_last_error());
    return 1;
  }
  qorel_set_platform("tvOS");
  qorel_set_app_version("2.5.0");
  qorel_set_language("de-AT");
  qorel_use_bundle_feature_flags();

  if (qorel_render(template_name, page) != 0) {
    fprintf(stderr, "cannot render %s: %s\n", template_name, qorel_last_error());
    return 1;
  }
  for (int i = 0; i < qorel_node_count(); i++) {
    /* Each field comes through the shared buffer: use it before the next. */
    int depth = atoi(qorel_node_field(i, "depth"));
    printf("%*s%s", 2 * depth, "", qorel_node_field(i, "kind"));
    printf(" %s\n", qorel_node_field(i, "text"));
  }
  printf("%s\n", qorel_result_json());
  return 0;
}
