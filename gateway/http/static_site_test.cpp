/*
 * Checks path resolution, content types and cache validation for static files, first by calling
 * the functions directly and then over HTTP. The StaticSite fixture builds a small site on disk
 * with a file just outside its root, which gives traversal and symlink cases a real target. The
 * type and caching tables need no files, since those functions look only at names and header text.
 * The last test plays a browser against a running gateway: it loads a page, revalidates it, then
 * replaces the file and asks again.
 */
#include "http/static_site.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "testing/running_gateway.h"

namespace orvia::gateway::http {
namespace {

namespace fs = std::filesystem;

class StaticSite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random suffix keeps test runs from sharing a directory. The site sits one level below,
    // so ".." from its root still lands inside this test's own tree.
    base_ = fs::temp_directory_path() / ("orvia-static-" + std::to_string(random()));
    root_ = base_ / "site";
    fs::create_directories(root_ / "chat");
    write(root_ / "index.html", "<html></html>");
    write(root_ / "chat" / "main.js", "export {};");
    write(base_ / "secret.txt", "outside");
    // The link's name is inside the root and its target outside, so it is refused only if links
    // are resolved before the containment check.
    fs::create_symlink(base_ / "secret.txt", root_ / "link.txt");
  }
  void TearDown() override { fs::remove_all(base_); }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before anything reads it.
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path base_;
  fs::path root_;
};

TEST_F(StaticSite, ResolvesFilesRoutesScriptsAndTraversal) {
  struct Case {
    const char* path;
    Fallback fallback;
    int status;
    const char* file;  // relative to the root; "" when none
  };
  // The 403 rows name a file that exists, so they show a refusal for its location and not a failed
  // lookup. "/chat" appears under both fallbacks: a directory gives index.html under one and 404
  // under the other.
  const Case cases[] = {
      {"/chat/main.js", Fallback::index_html, 200, "chat/main.js"},
      {"/", Fallback::index_html, 200, "index.html"},
      {"/chat", Fallback::index_html, 200, "index.html"},   // a directory is a client route
      {"/chat/", Fallback::index_html, 200, "index.html"},  // never a listing
      {"/agents/42", Fallback::index_html, 200, "index.html"},
      {"/chat/missing.js", Fallback::index_html, 404, ""},  // no HTML for a script
      {"/vendor/react.mjs", Fallback::index_html, 404, ""},
      {"/../secret.txt", Fallback::index_html, 403, ""},
      {"/chat/../../secret.txt", Fallback::index_html, 403, ""},
      {"/link.txt", Fallback::index_html, 403, ""},  // symlink leaving the root
      {"/chat", Fallback::none, 404, ""},
      {"/missing.html", Fallback::none, 404, ""},
      {"/chat/main.js", Fallback::none, 200, "chat/main.js"},
  };
  // resolve_static returns canonical paths, and the temporary directory may itself be reached
  // through a link, so comparing against root_ could fail.
  const auto canonical_root = fs::canonical(root_);
  for (const auto& c : cases) {
    const auto target = resolve_static(root_, c.path, c.fallback);
    EXPECT_EQ(target.status, c.status) << c.path;
    if (c.status == 200) {
      // `file` is compared only for status 200; other rows leave it empty.
      EXPECT_EQ(target.file, canonical_root / c.file) << c.path;
    }
  }
}

TEST(StaticSiteMime, ScriptsAreJavaScript) {
  EXPECT_EQ(mime_type("a/main.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type("a/main.mjs"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type("style.css"), "text/css; charset=utf-8");
  EXPECT_EQ(mime_type("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(mime_type("logo.svg"), "image/svg+xml");
  // An extension missing from the table gets the generic binary type.
  EXPECT_EQ(mime_type("blob.bin"), "application/octet-stream");
}

TEST(StaticSiteCaching, OnlyHashedBuildOutputIsImmutable) {
  // The last rows each break one part of the pattern. "short-abc" and "-Bpvvl95o" have 9
  // characters where 10 are the least, "name_Bpvvl95o" has '_' where the '-' must be, and the dot
  // in "name-Bpvv.l95o" makes the tail nine long, so that place holds 'B'.
  const std::pair<const char*, bool> cases[] = {
      {"site/chat/assets/MarkdownBody-Bpvvl95o.js", true},
      {"site/assets/sand-dark-Bgql_P-R.jpg", true},  // the hash may hold '-' and '_'
      {"site/vendor/chunks/react-DuxYNU2B.js", true},
      {"site/chat/main.js", false},  // module entries keep their name across builds
      {"site/vendor/react-dom-client.js", false},
      {"site/index.html", false},
      {"site/config.js", false},
      {"site/chat/MarkdownBody-Bpvvl95o.js", false},  // not in a hashed-output folder
      {"site/assets/logo.svg", false},
      {"site/assets/short-abc.js", false},
      {"site/assets/-Bpvvl95o.js", false},
      {"site/assets/name_Bpvvl95o.js", false},
      {"site/assets/name-Bpvv.l95o.js", false},
  };
  for (const auto& [path, hashed] : cases) {
    EXPECT_EQ(is_content_hashed(path), hashed) << path;
    // Ties the header to the predicate, so the two cannot drift apart.
    EXPECT_EQ(cache_control(path), hashed ? "public, max-age=31536000, immutable" : "no-cache")
        << path;
  }
}

TEST(StaticSiteCaching, IfNoneMatchUsesWeakComparisonOverTheList) {
  // "1a-2b-" shows that a tag must match as a whole and not as a prefix; the rows lacking a quote
  // are malformed and match nothing.
  const std::pair<const char*, bool> cases[] = {
      {R"("1a-2b")", true},
      {R"(W/"1a-2b")", true},
      {R"("zz", "1a-2b")", true},
      {R"("zz",W/"1a-2b")", true},
      {"*", true},
      {R"("1a-2c")", false},
      {R"("1a-2b-")", false},
      {R"(1a-2b)", false},  // unquoted
      {R"("1a-2b)", false},
      {"", false},
  };
  for (const auto& [header, hits] : cases) {
    EXPECT_EQ(if_none_match_hits(header, R"("1a-2b")"), hits) << header;
  }
}

// Over real HTTP, as the browser build is loaded from the gateway.
TEST(StaticSiteCaching, BrowserBuildAnswersImmutableAssetsAndRevalidatedEntries) {
  testing::RunningGateway gateway;
  const auto site = gateway.dir() / "browser";
  fs::create_directories(site / "chat" / "assets");
  // Written after the gateway has started, so the test relies on files being looked up for each
  // request.
  std::ofstream(site / "index.html") << "<html>root</html>";
  std::ofstream(site / "chat" / "main.js") << "export {};";
  std::ofstream(site / "chat" / "assets" / "MarkdownBody-Bpvvl95o.js") << "export const md = 1;";
  httplib::Client browser("127.0.0.1", gateway.browser_port());

  auto hashed = browser.Get("/chat/assets/MarkdownBody-Bpvvl95o.js");
  ASSERT_TRUE(hashed);
  EXPECT_EQ(hashed->status, 200);
  EXPECT_EQ(hashed->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");

  // The last path names no file and gets index.html through the fallback, so it must be
  // revalidated like the page itself.
  for (const char* path : {"/chat/main.js", "/index.html", "/c/42"}) {
    auto entry = browser.Get(path);
    ASSERT_TRUE(entry) << path;
    EXPECT_EQ(entry->status, 200) << path;
    EXPECT_EQ(entry->get_header_value("Cache-Control"), "no-cache") << path;
    const auto tag = entry->get_header_value("ETag");
    // Fatal, because the tag is sent back in the requests below.
    ASSERT_TRUE(tag.starts_with('"') && tag.ends_with('"')) << path << ": " << tag;

    // Repeating the tag must give an empty 304 that still carries it; a foreign tag must bring the
    // full answer again.
    auto unchanged = browser.Get(path, {{"If-None-Match", tag}});
    ASSERT_TRUE(unchanged) << path;
    EXPECT_EQ(unchanged->status, 304) << path;
    EXPECT_EQ(unchanged->body, "") << path;
    EXPECT_EQ(unchanged->get_header_value("ETag"), tag) << path;
    EXPECT_EQ(browser.Get(path, {{"If-None-Match", R"("other")"}})->status, 200) << path;
  }

  // A new build replaces the entry: the old validator no longer matches and the new body is sent.
  const auto old_tag = browser.Get("/chat/main.js")->get_header_value("ETag");
  // The body grows from 10 to 28 bytes, so the size part of the tag goes from a to 1c and the tag
  // changes even if both writes get the same modification time.
  std::ofstream(site / "chat" / "main.js") << "export const rebuilt = true;";
  auto rebuilt = browser.Get("/chat/main.js", {{"If-None-Match", old_tag}});
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->status, 200);
  EXPECT_EQ(rebuilt->body, "export const rebuilt = true;");
  EXPECT_NE(rebuilt->get_header_value("ETag"), old_tag);
}

}  // namespace
}  // namespace orvia::gateway::http
