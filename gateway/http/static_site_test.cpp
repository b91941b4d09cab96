/*
 * Runs path resolution against a real directory tree and checks the type table. Each fixture test
 * builds its own tree under the system's temporary directory and removes it afterwards. One file
 * lies beside the site root and a symlink inside the root points to it, so leaving the root can be
 * tried both with dot-dots and through a link.
 */
#include "http/static_site.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace orvia::gateway::http {
namespace {

namespace fs = std::filesystem;

class StaticSite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    base_ = fs::temp_directory_path() / ("orvia-static-" + std::to_string(random()));
    root_ = base_ / "site";
    fs::create_directories(root_ / "chat");
    write(root_ / "index.html", "<html></html>");
    write(root_ / "chat" / "main.js", "export {};");
    // The escape target has to exist: a resolver that let the path out would then return 200,
    // which the 403 rows catch.
    write(base_ / "secret.txt", "outside");
    fs::create_symlink(base_ / "secret.txt", root_ / "link.txt");
  }
  void TearDown() override { fs::remove_all(base_); }
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before anything reads it.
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
  // Resolved files are canonical, while the temporary directory may itself be reached through a
  // symlink, as on macOS. Comparing against the plain root would fail there.
  const auto canonical_root = fs::canonical(root_);
  for (const auto& c : cases) {
    const auto target = resolve_static(root_, c.path, c.fallback);
    EXPECT_EQ(target.status, c.status) << c.path;
    // For refused paths only the status is compared; the file column is then just a placeholder.
    if (c.status == 200) {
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
  EXPECT_EQ(mime_type("blob.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace orvia::gateway::http
