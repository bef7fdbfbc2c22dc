// The reads the TV module makes of the core: render output, page group,
// context, platform names and texts through the shared buffer.
#include <cstring>
#include <functional>
#include <string>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"

namespace {

const char *PAGE = R"J({"Key":"root","Settings":[{"Key":"S","Items":[
  {"Key":"k_tr","DisplayName":"shown"},
  {"Key":"k_plain","DisplayName":"Plain"},
  {"Key":"k_bare"},
  {"Key":"k_blank","DisplayName":""},
  {"Key":"sub","Group":{"Key":"G","Settings":[{"Key":"T","Items":[{"Key":"leaf"}]}]}}]}]})J";

const char *STRINGS = R"J({"en-US":{"k_tr":"Translated"}})J";

class BridgeTest : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(qorel_add_template("strings.json", STRINGS), 0);
    ASSERT_EQ(qorel_add_template("page.json", PAGE), 0);
    ASSERT_EQ(qorel_render("page.json", nullptr), 0);
  }
};

TEST_F(BridgeTest, NodesAreTheLastRender) {
  int count = -1;
  const RenderNode *nodes = tv_nodes(&count);
  ASSERT_EQ(count, 8);
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes[0].kind, 0);
  EXPECT_EQ(nodes[6].kind, 0);
  EXPECT_EQ(nodes[6].depth, 1);
  EXPECT_EQ(nodes[6].parent, 5);
  EXPECT_STREQ(nodes[7].path, "sub/leaf");
  EXPECT_TRUE(ss_eqz(obj_get(nodes[7].object, "Key"), "leaf"));
  EXPECT_EQ(tv_nodes(nullptr), nodes);
  EXPECT_TRUE(ss_eqz(obj_get(tv_page_group(), "Key"), "root"));
}

TEST_F(BridgeTest, ContextAndPlatformNames) {
  const char *names[] = {"UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"};
  for (int p = 0; p < 5; p++) {
    ASSERT_EQ(qorel_set_platform(names[p]), 0);
    EXPECT_EQ(tv_ctx()->platform, p);
    EXPECT_STREQ(tv_plat_name(tv_ctx()->platform), names[p]);
  }
  EXPECT_EQ(tv_plat_name(-1), nullptr);
  EXPECT_EQ(tv_plat_name(5), nullptr);
}

TEST_F(BridgeTest, RetCopiesSlicesAndSetsTheNullFlag) {
  static const char bytes[] = "abc\0def";
  struct Case {
    const char *ptr;
    size_t len;
    const char *text;
    int null_flag;
  } cases[] = {
      {nullptr, 0, "", 1},
      {bytes, 0, "", 0},
      {bytes, 2, "ab", 0},
      {bytes, 7, "abc", 0},  // copied whole, seen up to the zero byte
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.len);
    g_last_null = -1;
    const char *r = tv_ret(c.ptr, c.len);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, c.text);
    EXPECT_EQ(g_last_null, c.null_flag);
  }
  EXPECT_EQ(memcmp(tv_ret(bytes, 7), bytes, 8), 0);
}

TEST_F(BridgeTest, TextIsTheTranslatableText) {
  int count = 0;
  const RenderNode *nodes = tv_nodes(&count);
  struct Case {
    int node;
    const char *text;
  } cases[] = {
      {1, "Translated"},  // translation of the Key
      {2, "Plain"},       // DisplayName
      {3, "k_bare"},      // the Key itself
      {4, ""},            // an empty DisplayName wins over the Key
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.node);
    const char *t = tv_text(nodes[c.node].object);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, c.text);
  }
  g_last_null = 0;
  EXPECT_STREQ(tv_text(nullptr), "");
  EXPECT_EQ(g_last_null, 1);
}

// A shared buffer that cannot grow gives the constant empty text, never
// NULL, and the null flag still tells absent from present.
TEST_F(BridgeTest, SharedBufferCannotGrow) {
  int count = 0;
  const RenderNode *nodes = tv_nodes(&count);
  ASSERT_EQ(G.ret.cap, 0u);  // nothing has been returned yet
  struct Case {
    const char *what;
    std::function<const char *()> read;
    int null_flag;
  } cases[] = {
      {"present slice", [] { return tv_ret("abc", 3); }, 0},
      {"absent slice", [] { return tv_ret(nullptr, 0); }, 1},
      {"text of an object", [&] { return tv_text(nodes[2].object); }, 0},
      {"text of no object", [] { return tv_text(nullptr); }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_last_null = -1;
    q_alloc_fail_at(1, 1);
    const char *r = c.read();
    q_alloc_fail_at(0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "");
    EXPECT_EQ(g_last_null, c.null_flag);
    EXPECT_EQ(G.ret.data, nullptr);
  }
  // A buffer that has grown keeps its text when it cannot grow further.
  const std::string big(300, 'b');
  const char *kept = tv_ret("keep", 4);
  q_alloc_fail_at(1, 1);
  EXPECT_STREQ(tv_ret(big.data(), big.size()), "");
  q_alloc_fail_at(0, 0);
  EXPECT_STREQ(kept, "keep");
  EXPECT_EQ(G.ret.cap, 256u);
}

// The bridges may run after a cleanup: a shared buffer grown on the
// uninitialised state would be lost (leaked) by the next initialisation.
TEST_F(BridgeTest, ReadsAfterCleanup) {
  qorel_cleanup();
  int count = -1;
  EXPECT_EQ(tv_nodes(&count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tv_page_group(), nullptr);
  EXPECT_STREQ(tv_ret("x", 1), "x");
  EXPECT_STREQ(tv_text(nullptr), "");
  EXPECT_EQ(qorel_node_count(), 0);
  EXPECT_STREQ(tv_ret("y", 1), "y");
}

}  // namespace
