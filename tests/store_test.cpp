// Library state, bundle store and loading (plain, zlib, file).
#include <stdio.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#undef S_FALSE  // an HRESULT there, one of the verdict slices here
#endif

#include <string>
#include <vector>

#include <zlib.h>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"

namespace {

using Store = QorelTest;

int load(const std::string &bytes) {
  return qorel_load_bundle_bytes(bytes.data(), bytes.size());
}

std::string err() {
  return qorel_last_error();
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (int i = 0; i < qorel_entry_count(); i++) out.push_back(qorel_entry_name(i));
  return out;
}

const std::string kBundle = R"({"a.json":"{\"Key\":\"A\"}","strings.json":"{}","b.json":"[1]"})";

TEST(Lifecycle, VersionNeedsNoState) {
  EXPECT_STREQ(qorel_version(), "1.1.1");
  EXPECT_EQ(G.initialized, 0);
}

TEST(Lifecycle, CleanupResetsAndReinitialisesLazily) {
  qorel_cleanup();  // harmless when not initialised
  ASSERT_STREQ(qorel_last_error(), "");
  ASSERT_EQ(load(kBundle), 0);
  EXPECT_EQ(qorel_add_template("", "{}"), -1);
  EXPECT_EQ(qorel_entry_count(), 3);
  qorel_cleanup();
  qorel_cleanup();
  EXPECT_EQ(G.initialized, 0);
  EXPECT_EQ(qorel_entry_count(), 0);
  EXPECT_STREQ(qorel_language(), "en");
  EXPECT_STREQ(qorel_last_error(), "");
  EXPECT_EQ(qorel_warning_count(), 0);
  qorel_cleanup();
}

TEST_F(Store, InitIsAFullReset) {
  ASSERT_EQ(load(kBundle), 0);
  qorel_load_bundle_bytes(nullptr, 0);
  ASSERT_STRNE(qorel_last_error(), "");
  EXPECT_EQ(qorel_init(), 0);
  EXPECT_EQ(qorel_entry_count(), 0);
  EXPECT_EQ(qorel_language_count(), 0);
  EXPECT_STREQ(qorel_last_error(), "");
}

TEST_F(Store, LastErrorSurvivesSuccess) {
  EXPECT_EQ(qorel_load_bundle_file(nullptr), -1);
  EXPECT_EQ(load("{}"), 0);
  EXPECT_EQ(err(), "path is NULL");
}

TEST_F(Store, LastErrorIsCutAt1023Bytes) {
  std::string path(2000, 'p');
  EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 1);
  EXPECT_EQ(err().size(), 1023u);
  EXPECT_EQ(err().substr(0, 12), "cannot open ");
}

TEST_F(Store, SharedBufferGrowsAndIsReused) {
  std::string big(300, 'x');
  ASSERT_EQ(qorel_add_template(big.c_str(), "{}"), 0);
  ASSERT_EQ(qorel_add_template("s.json", "{}"), 0);
  const char *first = qorel_entry_name(0);
  EXPECT_EQ(strlen(first), 300u);
  EXPECT_EQ(G.ret.cap, 301u);
  const char *second = qorel_entry_name(1);
  EXPECT_EQ(first, second);  // same buffer, overwritten
  EXPECT_STREQ(second, "s.json");
  EXPECT_EQ(G.ret.cap, 301u);
}

TEST_F(Store, SharedBufferFailureGivesStaticEmptyText) {
  ASSERT_EQ(qorel_add_template("t.json", "{}"), 0);
  q_alloc_fail_at(1, 0);
  const char *name = qorel_entry_name(0);
  q_alloc_fail_at(0, 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(qorel_entry_name(0), "t.json");
}

TEST_F(Store, WarningIndexBounds) {
  EXPECT_EQ(qorel_warning(-1), nullptr);
  EXPECT_EQ(qorel_warning(0), nullptr);
  ASSERT_EQ(qorel_add_template("strings.json", "not json"), 0);
  ASSERT_EQ(qorel_warning_count(), 1);
  EXPECT_NE(qorel_warning(0), nullptr);
  EXPECT_EQ(qorel_warning(1), nullptr);
}

// Every rejection of a bundle: status, exact message, and the previous store untouched.
TEST_F(Store, RejectedBundlesKeepThePreviousStore) {
  const std::string long_name(70, 'n');
  struct Case {
    std::string bytes;
    int status;
    std::string message;
  } cases[] = {
      {"", -1, "empty buffer"},
      {"[1,2]", 1, "bundle root is not a JSON object"},
      {"\"text\"", 1, "bundle root is not a JSON object"},
      {R"({"a.json":"{}","b.json":{"Key":1}})", 1,
       "not a bundle: value of \"b.json\" is not a string (is this a single template? use "
       "qorel_add_template)"},
      {"{\"" + long_name + "\":5}", 1,
       "not a bundle: value of \"" + long_name.substr(0, 60) +
           "\" is not a string (is this a single template? use qorel_add_template)"},
      {"80", 1, "zlib inflate failed (corrupt or truncated stream)"},
      {R"({"a.json":"{}"} x)", 1,
       "bundle is not valid JSON (byte 16: unexpected content after document)"},
      {std::string("{\"a.json\":\"{}\"}\r\n\0", 18), 1,
       "bundle is not valid JSON (byte 17: unexpected content after document)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_EQ(load(kBundle), 0);
    ASSERT_EQ(qorel_add_template("strings.json", "nonsense"), 0);  // leaves a warning
    ASSERT_EQ(qorel_warning_count(), 1);
    EXPECT_EQ(qorel_load_bundle_bytes(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size()),
              c.status);
    EXPECT_EQ(err(), c.message);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.json", "strings.json", "b.json"}));
    EXPECT_EQ(qorel_warning_count(), 1);
  }
}

struct ReaderCase {
  const char *json;
  int status;
};

void expect_read(const ReaderCase &c) {
  SCOPED_TRACE(c.json);
  EXPECT_EQ(load(c.json), c.status);
  if (c.status == 1) EXPECT_EQ(err().rfind("bundle is not valid JSON (byte ", 0), 0u) << err();
}

TEST_F(Store, BundleReaderIsStrict) {
  const ReaderCase cases[] = {
      {"{\"a.json\":\"{}\",}", 0},       // trailing comma
      {"{\"a.json\":\"\xff\xfe\"}", 0},  // invalid UTF-8 kept
      {"{\"a.json\":\"{}\" /* c */}", 1},
      {"{'a.json':\"{}\"}", 1},
      {"{a:\"{}\"}", 1},
      {"{\"a.json\":NaN}", 1},
      {"{} {}", 1},
      {"{\"a.json\":\"{}\"} \t\r\n", 0},  // whitespace after the root
  };
  for (const ReaderCase &c : cases) expect_read(c);
}

// A byte-order mark is skipped by yyjson 0.12's read flag.
TEST_F(Store, BundleReaderSkipsAByteOrderMark) {
  QOREL_SKIP_WITHOUT_YYJSON_012();
  expect_read({"\xEF\xBB\xBF{\"a.json\":\"{}\",}", 0});
}

TEST_F(Store, EntriesKeepFirstPositionAndLastText) {
  ASSERT_EQ(load(R"({"x.json":"1","y.json":"2","x.json":"3"})"), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"x.json", "y.json"}));
  EXPECT_STREQ(qorel_entry_text("x.json"), "3");
  EXPECT_EQ(qorel_entry_name(2), nullptr);
  EXPECT_EQ(qorel_entry_name(-1), nullptr);
}

TEST_F(Store, EmptyObjectLoadsAnEmptyStore) {
  ASSERT_EQ(load(kBundle), 0);
  ASSERT_EQ(load("{}"), 0);
  EXPECT_EQ(qorel_entry_count(), 0);
  EXPECT_EQ(qorel_language_count(), 0);
}

TEST_F(Store, EntryTextKeepsBytesAfterZero) {
  ASSERT_EQ(load(R"({"z.json":"ab\u0000cd"})"), 0);
  const char *text = qorel_entry_text("z.json");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, 5), std::string("ab\0cd", 5));
  EXPECT_EQ(qorel_entry_text("missing"), nullptr);
  EXPECT_EQ(qorel_entry_text(nullptr), nullptr);
}

// The store reads a bundle in place in a copy of its own: the host's bytes
// stay as they were, escapes and all, and each entry holds its decoded text
// after the host's buffer is gone.
TEST_F(Store, PlainLoadLeavesTheHostsBytesAlone) {
  const std::string bundle = R"({"a.json":"{\"K\":\"x\\u00e9\"}","b\tc.json":"line\nnext"})";
  std::string host = bundle;
  ASSERT_EQ(load(host), 0);
  EXPECT_EQ(host, bundle);
  host.assign(host.size(), '#');
  EXPECT_STREQ(qorel_entry_text("a.json"), "{\"K\":\"x\\u00e9\"}");
  EXPECT_STREQ(qorel_entry_text("b\tc.json"), "line\nnext");
  ASSERT_EQ(qorel_add_template("a.json", "{}"), 0);  // a bundle slice replaced by a copy
  EXPECT_STREQ(qorel_entry_text("a.json"), "{}");
  EXPECT_STREQ(qorel_entry_text("b\tc.json"), "line\nnext");
}

TEST_F(Store, TemplateListing) {
  ASSERT_EQ(
      load(R"({"a.json":"","B.JSON":"","strings.json":"","json":"",".json":"","ffqo.json":""})"),
      0);
  EXPECT_EQ(qorel_template_count(), 4);
  const char *want[] = {"a.json", "strings.json", ".json", "ffqo.json"};
  for (int i = 0; i < 4; i++) EXPECT_STREQ(qorel_template_name(i), want[i]);
  EXPECT_EQ(qorel_template_name(4), nullptr);
  EXPECT_EQ(qorel_template_name(-1), nullptr);
  EXPECT_EQ(qorel_has_template("B.JSON"), 1);
  EXPECT_EQ(qorel_has_template("b.json"), 0);
  EXPECT_EQ(qorel_has_template(nullptr), 0);
}

// Names asked for in any order, also after the store grew or was replaced.
TEST_F(Store, TemplateNamesInAnyOrder) {
  ASSERT_EQ(load(R"({"a.json":"","x":"","b.json":"","c.json":"","y":"","d.json":""})"), 0);
  const struct {
    int index;
    const char *name;  // null: none
  } asks[] = {{0, "a.json"}, {1, "b.json"}, {3, "d.json"}, {2, "c.json"}, {2, "c.json"},
              {4, nullptr},  {0, "a.json"}, {3, "d.json"}, {-1, nullptr}, {1, "b.json"}};
  for (const auto &a : asks) {
    const char *got = qorel_template_name(a.index);
    if (a.name)
      EXPECT_STREQ(got, a.name) << a.index;
    else
      EXPECT_EQ(got, nullptr) << a.index;
  }
  ASSERT_STREQ(qorel_template_name(3), "d.json");
  ASSERT_EQ(qorel_add_template("z", "{}"), 0);
  ASSERT_EQ(qorel_add_template("e.json", "{}"), 0);
  EXPECT_STREQ(qorel_template_name(4), "e.json");
  ASSERT_STREQ(qorel_template_name(1), "b.json");
  ASSERT_EQ(load(R"({"q.json":"","r.json":""})"), 0);
  EXPECT_STREQ(qorel_template_name(1), "r.json");
  EXPECT_STREQ(qorel_template_name(0), "q.json");
  EXPECT_EQ(qorel_template_name(2), nullptr);
  qorel_init();
  EXPECT_EQ(qorel_template_name(0), nullptr);
}

TEST_F(Store, AddTemplate) {
  EXPECT_EQ(qorel_add_template(nullptr, "{}"), -1);
  EXPECT_EQ(err(), "name and json are required");
  EXPECT_EQ(qorel_add_template("a.json", nullptr), -1);
  EXPECT_EQ(qorel_add_template("", "{}"), -1);
  EXPECT_EQ(qorel_add_template("a.json", ""), 0);  // not looked at until parsed
  ASSERT_EQ(qorel_add_template("b.json", "{}"), 0);
  ASSERT_EQ(qorel_add_template("a.json", "{\"Key\":1}"), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.json", "b.json"}));
  EXPECT_STREQ(qorel_entry_text("a.json"), "{\"Key\":1}");
}

TEST_F(Store, StoreGrowsPast64Entries) {
  for (int i = 0; i < 200; i++) {
    std::string name = "t" + std::to_string(i) + ".json";
    ASSERT_EQ(qorel_add_template(name.c_str(), "{}"), 0);
  }
  EXPECT_EQ(qorel_entry_count(), 200);
  EXPECT_EQ(G.entry_capacity, 256);
  EXPECT_STREQ(qorel_entry_name(199), "t199.json");
}

// Lookups by name after the store's index moved to larger ones, after a
// reload and after a reset: each finds exactly what a scan of the store finds.
TEST_F(Store, LookupsFollowAddsReloadsAndResets) {
  ASSERT_EQ(load(R"({"a.json":"A","b.json":"B","a.json":"A2"})"), 0);
  for (int i = 0; i < 300; i++) {
    std::string name = "t" + std::to_string(i) + ".json";
    ASSERT_EQ(qorel_add_template(name.c_str(), std::to_string(i).c_str()), 0);
  }
  ASSERT_EQ(qorel_add_template("b.json", "B2"), 0);  // replaced in place
  EXPECT_EQ(qorel_entry_count(), 302);
  EXPECT_STREQ(qorel_entry_name(1), "b.json");
  EXPECT_STREQ(qorel_entry_text("a.json"), "A2");
  EXPECT_STREQ(qorel_entry_text("b.json"), "B2");
  for (int i = 0; i < 300; i++) {
    std::string name = "t" + std::to_string(i) + ".json";
    ASSERT_STREQ(qorel_entry_text(name.c_str()), std::to_string(i).c_str()) << name;
    ASSERT_STREQ(qorel_entry_name(i + 2), name.c_str());
  }
  EXPECT_EQ(qorel_has_template("t300.json"), 0);
  ASSERT_EQ(load(R"({"c.json":"C"})"), 0);
  EXPECT_EQ(qorel_has_template("a.json"), 0);
  EXPECT_EQ(qorel_has_template("t0.json"), 0);
  EXPECT_STREQ(qorel_entry_text("c.json"), "C");
  qorel_init();
  EXPECT_EQ(qorel_has_template("c.json"), 0);
  ASSERT_EQ(qorel_add_template("c.json", "C2"), 0);
  EXPECT_STREQ(qorel_entry_text("c.json"), "C2");
}

// ---- zlib -------------------------------------------------------------------

// A raw zlib stream built with deflate, optionally with a preset dictionary.
std::string deflate_with_dict(const std::string &bytes, const std::string &dict) {
  z_stream zs{};
  deflateInit(&zs, Z_DEFAULT_COMPRESSION);
  deflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(dict.data()), dict.size());
  std::string out(compressBound(bytes.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  zs.avail_in = bytes.size();
  zs.next_out = reinterpret_cast<Bytef *>(out.data());
  zs.avail_out = out.size();
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST_F(Store, ZlibBundleLoadsLikeThePlainOne) {
  ASSERT_EQ(load(zlib_compress(kBundle)), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.json", "strings.json", "b.json"}));
  EXPECT_STREQ(qorel_entry_text("a.json"), "{\"Key\":\"A\"}");
}

TEST_F(Store, ZlibEdgeStreams) {
  const std::string z = zlib_compress(kBundle);
  std::string corrupt_adler = z;
  corrupt_adler.back() ^= 0x01;
  std::string corrupt_data = z;
  corrupt_data[z.size() / 2] ^= 0x55;
  struct Case {
    const char *what;
    std::string bytes;
    int status;
  } cases[] = {
      {"trailing garbage ignored", z + "garbage after the end", 0},
      {"cut by one byte", z.substr(0, z.size() - 1), 1},
      {"cut to the header", z.substr(0, 2), 1},
      {"adler mismatch", corrupt_adler, 1},
      {"corrupt data", corrupt_data, 1},
      {"preset dictionary", deflate_with_dict(kBundle, "dictionary"), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qorel_add_template("keep.json", "{}"), 0);
    qorel_load_bundle_bytes(nullptr, 0);
    EXPECT_EQ(load(c.bytes), c.status);
    if (c.status == 0) {
      EXPECT_EQ(qorel_entry_count(), 3);
      qorel_init();
    } else {
      EXPECT_EQ(err(), "zlib inflate failed (corrupt or truncated stream)");
      EXPECT_EQ(names(), (std::vector<std::string>{"keep.json"}));
    }
  }
}

// A zlib stream of n zero bytes, deflated piecewise so the test never holds n bytes.
std::string zlib_of_zeros(size_t n) {
  z_stream zs{};
  deflateInit(&zs, Z_BEST_SPEED);
  std::string chunk(1 << 20, '\0'), out, buf(1 << 16, '\0');
  for (size_t left = n; left > 0 || zs.avail_in > 0;) {
    size_t piece = left < chunk.size() ? left : chunk.size();
    zs.next_in = reinterpret_cast<Bytef *>(chunk.data());
    zs.avail_in = piece;
    left -= piece;
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = reinterpret_cast<Bytef *>(buf.data());
      zs.avail_out = buf.size();
      deflate(&zs, flush);
      out.append(buf.data(), buf.size() - zs.avail_out);
    } while (zs.avail_out == 0);
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&zs);
  return out;
}

TEST_F(Store, ZlibBombHitsTheSizeCap) {
  std::string z = zlib_of_zeros((size_t)134217728 + 4096);
  ASSERT_EQ(qorel_add_template("keep.json", "{}"), 0);
  EXPECT_EQ(load(z), 1);
  EXPECT_EQ(err(),
            "inflated bundle exceeds the DEFLATE ratio or 134217728-byte cap (zlib bomb or "
            "truncated stream)");
  EXPECT_EQ(names(), (std::vector<std::string>{"keep.json"}));
}

// Output of exactly the cap is allowed, so a stream that ends badly there is
// a broken stream, not one that is too large.
TEST_F(Store, ZlibStreamsEndingAtTheCap) {
  const std::string z = zlib_of_zeros(134217728);
  std::string bad_adler = z;
  bad_adler.back() ^= 0x01;
  const std::string inflate_failed = "zlib inflate failed (corrupt or truncated stream)";
  struct Case {
    const char *what;
    std::string bytes;
    std::string message;  // a prefix
  } cases[] = {
      {"complete: the zeros reach the JSON reader", z, "bundle is not valid JSON (byte "},
      {"trailer missing", z.substr(0, z.size() - 4), inflate_failed},
      {"trailer cut by one byte", z.substr(0, z.size() - 1), inflate_failed},
      {"adler mismatch", bad_adler, inflate_failed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qorel_add_template("keep.json", "{}"), 0);
    EXPECT_EQ(load(c.bytes), 1);
    EXPECT_EQ(err().substr(0, c.message.size()), c.message) << err();
    EXPECT_EQ(names(), (std::vector<std::string>{"keep.json"}));
  }
}

TEST_F(Store, ZlibOutputGrowsTheBufferUpToTheRatioCap) {
  // From 64 KiB the buffer doubles, then stops at length x 1040 + 65536.
  std::string json = "{\"a.json\":\"" + std::string(300000, 'x') + "\"}";
  std::string z = zlib_compress(json);
  ASSERT_EQ(load(z), 0);
  EXPECT_EQ(strlen(qorel_entry_text("a.json")), 300000u);
}

// ---- files --------------------------------------------------------------------

// A new file of these bytes in the test's temporary folder, written in
// binary mode (Windows would turn "\n" into "\r\n" otherwise).
std::string temp_file(const std::string &bytes) {
  static int made;
  std::string path =
      testing::TempDir() + "qorel_store_" + std::to_string(getpid()) + "_" + std::to_string(made++);
  FILE *f = fopen(path.c_str(), "wb");
  EXPECT_TRUE(f != nullptr) << path;
  if (f) {
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
  }
  return path;
}

TEST_F(Store, LoadFromFile) {
  std::string big = "{\"a.json\":\"" + std::string(3 << 20, 'y') + "\"}";  // several doublings
  std::string path = temp_file(big);
  EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 0);
  EXPECT_EQ(strlen(qorel_entry_text("a.json")), 3u << 20);
  remove(path.c_str());

  std::string empty = temp_file("");
  EXPECT_EQ(qorel_load_bundle_file(empty.c_str()), -1);
  EXPECT_EQ(err(), "empty buffer");
  remove(empty.c_str());

  EXPECT_EQ(qorel_load_bundle_file("/nonexistent/bundle.json"), 1);
  EXPECT_EQ(err(), "cannot open /nonexistent/bundle.json");
}

// A stored (level 0) zlib stream carries the JSON's CR LF bytes as they are:
// a text-mode read would drop the CRs and break the block's length.
TEST_F(Store, ZlibFileIsReadInBinaryMode) {
  std::string json = "{\"a.json\":\"x\",\r\n\"b.json\":\"y\"}\r\n";
  uLongf n = compressBound(json.size());
  std::string z(n, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(z.data()), &n,
                      reinterpret_cast<const Bytef *>(json.data()), json.size(), 0),
            Z_OK);
  z.resize(n);
  ASSERT_NE(z.find("\r\n"), std::string::npos);
  std::string path = temp_file(z);
  EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 0) << err();
  EXPECT_STREQ(qorel_entry_text("b.json"), "y");
  remove(path.c_str());
}

// A directory opens on POSIX systems but reads nothing; Windows refuses to
// open it.
TEST_F(Store, DirectoryIsNoBundle) {
  std::string dir = testing::TempDir();
#ifdef _WIN32
  EXPECT_EQ(qorel_load_bundle_file(dir.c_str()), 1);
  EXPECT_EQ(err(), "cannot open " + dir);
#else
  EXPECT_EQ(qorel_load_bundle_file(dir.c_str()), -1);
  EXPECT_EQ(err(), "empty buffer");
#endif
}

#ifdef _WIN32
std::wstring wide(const std::string &utf8) {
  std::wstring out(utf8.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), (int)out.size());
  out.resize(n > 0 ? (size_t)n - 1 : 0);
  return out;
}
#endif

// A new file of these bytes at a UTF-8 path, named as the library opens it
// on each system; removed at the end of the scope.
struct Utf8File {
  std::string path;
  Utf8File(const std::string &p, const std::string &bytes) : path(p) {
#ifdef _WIN32
    FILE *f = _wfopen(wide(path).c_str(), L"wb");
#else
    FILE *f = fopen(path.c_str(), "wb");
#endif
    EXPECT_TRUE(f != nullptr) << path;
    if (f) {
      EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
      fclose(f);
    }
  }
  ~Utf8File() {
#ifdef _WIN32
    _wremove(wide(path).c_str());
#else
    remove(path.c_str());
#endif
  }
};

// "\u00e9" and "\u65e5\u672c" in UTF-8: a path beyond any one ANSI code page.
const std::string kNonAsciiName = "qorel_\xc3\xa9_\xe6\x97\xa5\xe6\x9c\xac_";

// The file is made under its UTF-16 name on Windows, so a library that took
// the path in the ANSI code page would not find it.
TEST_F(Store, PathsAreUtf8) {
  std::string path;
  {
    Utf8File file(testing::TempDir() + kNonAsciiName + std::to_string(getpid()) + ".json", kBundle);
    path = file.path;
#ifdef _WIN32
    std::wstring named = L"qorel_\u00e9_\u65e5\u672c_" + std::to_wstring(getpid()) + L".json";
    FILE *check = _wfopen((wide(testing::TempDir()) + named).c_str(), L"rb");
    ASSERT_TRUE(check != nullptr) << "not the UTF-16 name";
    fclose(check);
#endif
    EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 0) << err();
    EXPECT_EQ(names(), (std::vector<std::string>{"a.json", "strings.json", "b.json"}));
  }
  // A missing file of such a name is reported with its UTF-8 bytes as given.
  EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 1);
  EXPECT_EQ(err(), "cannot open " + path);
}

// Windows cannot name a file by bytes that are not UTF-8 (a stray
// continuation byte, an overlong form, a surrogate): such a path is not
// found and says why. POSIX names are bytes, and there it is merely missing.
TEST_F(Store, PathsThatAreNotUtf8AreNotFound) {
  for (const char *bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xe6\x97"}) {
    std::string path = testing::TempDir() + "qorel_" + bad + ".json";
    SCOPED_TRACE(path);
    EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 1);
#ifdef _WIN32
    EXPECT_EQ(err(), "cannot open " + path + ": the path is not UTF-8");
#else
    EXPECT_EQ(err(), "cannot open " + path);
#endif
  }
}

// Every allocation of a file load, the path's conversion on Windows
// included, can fail: -1 "out of memory", and the next load works.
TEST_F(Store, EveryAllocationOfAFileLoadCanFail) {
  Utf8File file(testing::TempDir() + kNonAsciiName + "alloc_" + std::to_string(getpid()), kBundle);
  q_alloc_fail_at(1000000000, 0);
  ASSERT_EQ(qorel_load_bundle_file(file.path.c_str()), 0);
  long total = q_alloc_calls();
  for (long n = 1; n <= total; n++) {
    SCOPED_TRACE(n);
    qorel_init();
    q_alloc_fail_at(n, 0);
    int rc = qorel_load_bundle_file(file.path.c_str());
    q_alloc_fail_at(0, 0);
    if (rc != 0) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(err(), "out of memory");
    }
    EXPECT_EQ(qorel_load_bundle_file(file.path.c_str()), 0);
  }
}

// A file of that size that costs no disk; its path, or "" on failure.
std::string sparse_file(long long size) {
#ifdef _WIN32
  std::string path = temp_file("");
  HANDLE h =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return "";
  DWORD unused;
  DeviceIoControl(h, FSCTL_SET_SPARSE, NULL, 0, NULL, 0, &unused, NULL);  // NTFS allocates else
  LARGE_INTEGER end;
  end.QuadPart = size;
  bool sized = SetFilePointerEx(h, end, NULL, FILE_BEGIN) && SetEndOfFile(h);
  CloseHandle(h);
  return sized ? path : "";
#else
  char path[] = "/tmp/qorel_big_XXXXXX";
  int fd = mkstemp64(path);  // large-file descriptor also on 32-bit
  if (fd < 0) return "";
  bool sized = ftruncate64(fd, size) == 0;
  close(fd);
  return sized ? path : "";
#endif
}

// Files from 512 MiB on are refused; one past 2 GiB too, also where off_t is
// 32 bits (the library opens files with 64-bit offsets).
TEST_F(Store, FilesOf512MiBAndMoreAreTooLarge) {
  for (long long size : {536870912LL, 3LL << 30}) {
    SCOPED_TRACE(size);
    std::string path = sparse_file(size);
    ASSERT_NE(path, "");
    EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 1);
    EXPECT_EQ(err(), "file too large");
    remove(path.c_str());
  }
}

// ---- allocation failures ------------------------------------------------------

// Fails each allocation of a scenario in turn: the status is -1 with "out of
// memory" (or success when that allocation was optional), the previous store
// is intact after a failure before the store was replaced, and the library
// works afterwards.
void each_allocation_fails(const std::string &bytes) {
  qorel_init();
  q_alloc_fail_at(0, 0);
  ASSERT_EQ(load(bytes), 0);
  qorel_init();
  q_alloc_fail_at(1000000000, 0);
  load(bytes);
  long total = q_alloc_calls();
  ASSERT_GT(total, 3);
  for (long n = 1; n <= total; n++) {
    SCOPED_TRACE(n);
    qorel_init();
    ASSERT_EQ(qorel_add_template("keep.json", "{}"), 0);
    q_alloc_fail_at(n, 0);
    int rc = load(bytes);
    q_alloc_fail_at(0, 0);
    if (rc != 0) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(err(), "out of memory");
    }
    EXPECT_EQ(load(bytes), 0);
  }
  qorel_init();
}

TEST_F(Store, EveryAllocationOfAPlainLoadCanFail) {
  each_allocation_fails(kBundle);
}

TEST_F(Store, EveryAllocationOfAZlibLoadCanFail) {
  each_allocation_fails(zlib_compress(kBundle));
}

TEST_F(Store, FailedEntryGrowthKeepsEntriesStored) {
  for (int i = 0; i < 64; i++)
    ASSERT_EQ(qorel_add_template(("t" + std::to_string(i)).c_str(), "{}"), 0);
  q_alloc_fail_at(3, 0);  // name, text, then the array growth
  EXPECT_EQ(qorel_add_template("t64", "{}"), -1);
  q_alloc_fail_at(0, 0);
  EXPECT_EQ(qorel_entry_count(), 64);
  EXPECT_EQ(qorel_add_template("t64", "{}"), 0);
  EXPECT_EQ(qorel_entry_count(), 65);
}

}  // namespace

namespace {

TEST(Lifecycle, CleanupFreesTvStateAlsoWithoutLibraryState) {
  qorel_cleanup();
  ASSERT_EQ(G.initialized, 0);
  EXPECT_EQ(qorel_nav_push("t.json", "", "a"), 1);
  EXPECT_EQ(qorel_set_form_factor("tv"), 0);
  ASSERT_EQ(G.initialized, 0);
  qorel_cleanup();  // LeakSanitizer reports the frame if it is kept
  EXPECT_EQ(qorel_nav_depth(), 0);
  EXPECT_STREQ(qorel_form_factor(), "desktop");
  qorel_cleanup();
}

TEST(Lifecycle, ResultMayBePassedBackIn) {
  qorel_init();
  ASSERT_EQ(qorel_add_template("a-key-without-translation", "{}"), 0);
  EXPECT_STREQ(qorel_translate(qorel_entry_name(0)), "a-key-without-translation");
  qorel_cleanup();
}

// A host may quote the last error in its next call: the message is built
// from the argument before the old one is overwritten.
TEST_F(Store, LastErrorMayBePassedBackIn) {
  const std::string prev = "no template named x.json";
  struct Case {
    const char *what;
    int (*call)(const char *);
    std::string message;
  } cases[] = {
      {"platform", qorel_set_platform,
       "unknown platform '" + prev + "' (UWP|iOS|tvOS|Droid|SkiaMacOS)"},
      {"file", qorel_load_bundle_file, "cannot open " + prev},
      {"template", qorel_parse_template, "no template named " + prev},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qorel_parse_template("x.json"), 1);
    ASSERT_EQ(err(), prev);
    EXPECT_NE(c.call(qorel_last_error()), 0);
    EXPECT_EQ(err(), c.message);
  }
}

}  // namespace

namespace {

TEST_F(Store, LargeBundleKeepsFirstPositionsAndLastTexts) {
  const int n = 100000;
  std::string json = "{";
  for (int i = 0; i < n; i++)
    json += "\"e" + std::to_string(i) + ".json\":\"" + std::to_string(i) + "\",";
  for (int i = 0; i < n; i += 1000) json += "\"e" + std::to_string(i) + ".json\":\"again\",";
  json += "\"e\\u0000x\":\"zero\",\"e\":\"plain\"}";
  ASSERT_EQ(qorel_load_bundle_bytes(json.data(), json.size()), 0);
  EXPECT_EQ(qorel_entry_count(), n + 1);  // "e\0x" and "e" are one name up to the zero byte
  EXPECT_STREQ(qorel_entry_text("e0.json"), "again");
  EXPECT_STREQ(qorel_entry_text("e1.json"), "1");
  EXPECT_STREQ(qorel_entry_name(n - 1), ("e" + std::to_string(n - 1) + ".json").c_str());
  EXPECT_STREQ(qorel_entry_text("e"), "plain");
}

}  // namespace
