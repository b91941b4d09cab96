/*
 * Exercises bundle_directory on small sites written to a temporary directory, one directory for
 * each test. The fixture creates and removes that directory, and the tests write files into it,
 * bundle it and inspect blobs, entries and script hashes. One test carries the hashes on into
 * build_policy, to show that a changed inline script changes the policy. The last test covers the
 * errors.
 */
#include "asset_bundle.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "content_policy.hpp"

namespace orvia::asset_embedder {
namespace {

namespace fs = std::filesystem;

class AssetBundle : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    root_ =
        fs::temp_directory_path() / ("orvia-bundle-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left files under the same name, and they would
    // turn up in the bundle.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& path, const std::string& content) {
    const fs::path file = root_ / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  // Writes the smallest site with the three kinds of script that matter: an inline one, one loaded
  // by src and an import map. Only the first and the last have inline text to hash.
  void write_site(const std::string& theme, const std::string& import_map) {
    write("index.html", "<!doctype html><script>" + theme + "</script>" +
                            "<script src=\"/config.js\"></script>" + "<script type=\"importmap\">" +
                            import_map + "</script>");
    write("config.js", "window.__STUDIO_CONFIG__ = {};");
  }

  fs::path root_;
};

// The buffer holds exactly original_size bytes, so a blob that decompresses to more makes the
// decoder fail and the expectation report it.
std::string decompress(const BundledBlob& blob) {
  std::string body(blob.original_size, '\0');
  size_t size = body.size();
  EXPECT_EQ(BrotliDecoderDecompress(blob.compressed.size(),
                                    reinterpret_cast<const uint8_t*>(blob.compressed.data()), &size,
                                    reinterpret_cast<uint8_t*>(body.data())),
            BROTLI_DECODER_RESULT_SUCCESS);
  return body;
}

TEST_F(AssetBundle, StoresIdenticalFilesOnceAndKeepsEveryPath) {
  write_site("t()", "{}");
  const std::string shared(4000, 'x');
  write("chat/assets/shared.js", shared);
  write("agents/assets/shared.js", shared);
  write("skills/assets/shared.js", shared);
  write("skills/main.js", "export {};");
  write("empty.txt", "");

  const auto bundle = bundle_directory(root_);
  ASSERT_TRUE(bundle.has_value()) << bundle.error();
  std::vector<std::string> paths;
  for (const auto& entry : bundle->entries) paths.push_back(entry.path);
  // The files were written in another order, so this also checks the sorting that the indexes
  // below rely on.
  EXPECT_EQ(paths, (std::vector<std::string>{"/agents/assets/shared.js", "/chat/assets/shared.js",
                                             "/config.js", "/empty.txt", "/index.html",
                                             "/skills/assets/shared.js", "/skills/main.js"}));
  // Seven paths but five contents: the three copies of shared.js count once, beside config.js,
  // empty.txt, index.html and main.js.
  EXPECT_EQ(bundle->blobs.size(), 5u);
  EXPECT_EQ(bundle->entries[0].blob, bundle->entries[1].blob);
  EXPECT_EQ(bundle->entries[0].blob, bundle->entries[5].blob);
  EXPECT_EQ(decompress(bundle->blobs[bundle->entries[0].blob]), shared);
  // 4000 equal bytes must shrink to under 100, which shows that the blob is stored compressed.
  EXPECT_LT(bundle->blobs[bundle->entries[0].blob].compressed.size(), 100u);
  EXPECT_EQ(decompress(bundle->blobs[bundle->entries[3].blob]), "");
  EXPECT_EQ(bundle->script_hashes,
            (std::vector<std::string>{script_hash_source("t()"), script_hash_source("{}")}));
}

TEST_F(AssetBundle, HashesInlineScriptsOfEveryHtmlFileOnce) {
  write_site("t()", "{}");
  write("docs/guide.html", "<script>g()</script><script>t()</script>");
  const auto bundle = bundle_directory(root_);
  ASSERT_TRUE(bundle.has_value()) << bundle.error();
  // The order follows the sorted paths: docs/guide.html gives g() and t(), then index.html repeats
  // t(), which is dropped, and adds {}.
  EXPECT_EQ(bundle->script_hashes,
            (std::vector<std::string>{script_hash_source("g()"), script_hash_source("t()"),
                                      script_hash_source("{}")}));
}

TEST_F(AssetBundle, PolicyFollowsTheThemeScriptAndTheImportMap) {
  auto policy_of = [&](const std::string& theme, const std::string& import_map) {
    // Overwrites the same two files, so successive policies differ only through the theme and the
    // import map.
    write_site(theme, import_map);
    const auto bundle = bundle_directory(root_);
    EXPECT_TRUE(bundle.has_value());
    return build_policy(
        {.script_hashes = bundle ? bundle->script_hashes : std::vector<std::string>{},
         .cdn_origin = "https://cdn.example",
         .development_cdn_origin = "",
         .gateway_origin = "https://gw.example",
         .development_gateway_origin = "",
         .hosted_apps_origin = "https://apps.example",
         .documents_origin = ""});
  };
  const std::string original = policy_of("light()", R"({"imports":{}})");
  EXPECT_TRUE(original.contains(script_hash_source("light()"))) << original;
  EXPECT_TRUE(original.contains(script_hash_source(R"({"imports":{}})"))) << original;
  EXPECT_NE(policy_of("dark()", R"({"imports":{}})"), original);
  EXPECT_NE(policy_of("light()", R"({"imports":{"react":"/vendor/react.js"}})"), original);
  // Going back to the first inputs must give the first policy again, so the differences above come
  // from the scripts and not from the order of the calls.
  EXPECT_EQ(policy_of("light()", R"({"imports":{}})"), original);
}

TEST_F(AssetBundle, RefusesUnusableInput) {
  EXPECT_TRUE(bundle_directory(root_ / "missing").error().contains("not a readable directory"));

  // The steps build on one another in one directory: first there is no index.html, then a good one
  // beside a broken page.
  write("config.js", "x");
  EXPECT_TRUE(bundle_directory(root_).error().contains("has no index.html"));

  write("index.html", "<script>ok()</script>");
  write("docs/guide.html", "<script>broken(");
  EXPECT_EQ(bundle_directory(root_).error(),
            "/docs/guide.html: <script> element without </script>");
}

}  // namespace
}  // namespace orvia::asset_embedder
