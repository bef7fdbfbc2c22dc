/* A C host of the static archive that has globals and functions of its own
 * under short names: linking it must neither clash with the library's
 * internals nor bind the library to them (or them to the library).
 *
 * Usage: static_host BUNDLE */
#include <qorel.h>
#include <stdio.h>
#include <string.h>

int G = 7;
int T = 11;
int TX = 13;
int ACTS[2] = {17, 19};

const char *entry_find(const char *name) {
  return name;
}

int bundle_clear(void) {
  return 23;
}

int ascii_ieq(const char *a, const char *b) {
  return a == b;
}

static int fail(const char *what) {
  fprintf(stderr, "static_host: %s (%s)\n", what, qorel_last_error());
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 2) return fail("usage: static_host BUNDLE");
  if (qorel_init() != 0) return fail("init");
  if (qorel_load_bundle_file(argv[1]) != 0) return fail("load");
  qorel_set_platform("tvOS");
  qorel_set_language("de");
  if (qorel_render("settings.json", "audio") != 0) return fail("render");
  if (qorel_node_count() <= 0) return fail("no nodes");
  printf("%s ", qorel_node_field(0, "kind")); /* one shared buffer: print before the next */
  printf("%s\n", qorel_node_field(0, "text"));
  if (qorel_focus_build("settings.json", "audio") != 0) return fail("focus build");
  int next = qorel_focus_move(qorel_focus_default(), "down");
  if (next < 0) return fail("focus move");
  printf("focus %s\n", qorel_focus_field(next, "path"));
  qorel_cleanup();
  /* The library wrote none of the host's own state, nor called its functions. */
  if (G != 7 || T != 11 || TX != 13 || ACTS[0] != 17 || ACTS[1] != 19)
    return fail("the host's globals changed");
  if (strcmp(entry_find("own"), "own") != 0 || bundle_clear() != 23 || ascii_ieq("a", "b"))
    return fail("the host's functions changed");
  printf("host globals intact\n");
  return 0;
}
