// What the public header promises a host, one claim per row: the header's
// wording is executed here so that it cannot drift from the library.
#include <string.h>

#include <string>

#include "support.h"
#include "qorel/qorel_int.h"

namespace {

using Contract = QorelTest;

// ---- Release ------------------------------------------------------------------

TEST(Release, LibraryVersionIsTheHeadersRelease) {
  qorel_cleanup();
  const char *release = qorel_library_version();
  EXPECT_STREQ(release, QOREL_RELEASE);
  EXPECT_EQ(G.initialized, 0) << "it touches no state";
  EXPECT_EQ(qorel_library_version(), release) << "static text";
  const std::string parts = std::to_string(QOREL_VERSION_MAJOR) + "." +
                            std::to_string(QOREL_VERSION_MINOR) + "." +
                            std::to_string(QOREL_VERSION_PATCH);
  EXPECT_EQ(parts, release);
  EXPECT_EQ(QOREL_VERSION_NUMBER,
            QOREL_VERSION_MAJOR * 10000 + QOREL_VERSION_MINOR * 100 + QOREL_VERSION_PATCH);
  EXPECT_EQ(QOREL_VERSION_NUMBER, 10200);
  EXPECT_STREQ(qorel_version(), "1.1.1") << "the 1.1 interface keeps its answer";
}

// ---- Failures of 1.2 name what failed -------------------------------------------

const char *const kExplained = R"({"Key":"root","Settings":[{"Key":"S","Items":[
  {"Key":"shown"},{"Key":"gone","Extension":{"UWP":{"Enabled":"False"}}}]}]})";

// Each core 1.2 call that answers NULL writes why, over whatever was there.
TEST_F(Contract, FailedOneTwoCallsSetTheLastError) {
  ASSERT_EQ(qorel_add_template("p.json", kExplained), 0);
  const struct {
    const char *call;
    bool render_first;  // with explain on
    const char *(*run)();
    const char *error;
  } cases[] = {
      {"page title before a render", false, [] { return qorel_page_title(); },
       "no page rendered since the store last changed"},
      {"hidden field past the list", true, [] { return qorel_hidden_field(1, "path"); },
       "no hidden item 1 (1 hidden)"},
      {"hidden field of a negative index", true, [] { return qorel_hidden_field(-1, "path"); },
       "no hidden item -1 (1 hidden)"},
      {"hidden field with a NULL name", true, [] { return qorel_hidden_field(0, nullptr); },
       "hidden field name is NULL"},
      {"hidden field of an unknown name", true, [] { return qorel_hidden_field(0, "kind"); },
       "unknown hidden field 'kind'"},
      {"schema of an unknown name", false, [] { return qorel_schema_json("templates"); },
       "unknown schema 'templates' (template|strings|ffqo)"},
      {"schema of NULL", false, [] { return qorel_schema_json(nullptr); },
       "unknown schema 'NULL' (template|strings|ffqo)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call);
    qorel_set_explain(c.render_first ? 1 : 0);
    if (c.render_first) ASSERT_EQ(qorel_render("p.json", nullptr), 0);
    ASSERT_EQ(qorel_set_platform(nullptr), -1);  // an older error to replace
    EXPECT_EQ(c.run(), nullptr);
    EXPECT_STREQ(qorel_last_error(), c.error);
    ASSERT_EQ(qorel_add_template("p.json", kExplained), 0);  // no page shown again
  }
}

}  // namespace
