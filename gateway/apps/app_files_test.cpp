/*
 * Tests the path rule alone and then read_app_files as a whole: its count and size limits on both
 * sides of the edge, and the exact text of its errors.
 */
#include "apps/app_files.h"

#include <gtest/gtest.h>

namespace orvia::gateway::routes {
namespace {

using http::Json;

TEST(AppFilePaths, OnlyRelativePathsInsideTheAppAreSafe) {
  struct Case {
    std::string path;
    bool safe;
  };
  // A name that merely starts with two dots is accepted, since only a whole ".." segment climbs.
  // The NUL case passes its length of 3, because a plain literal would end at "a", a valid path.
  // The last row is one byte over the 512 limit.
  const Case cases[] = {
      {"index.html", true},
      {"assets/app.js", true},
      {"a/b/c.d.css", true},
      {"..x/file", true},
      {"", false},
      {"/etc/passwd", false},
      {"a/../../x", false},
      {"..", false},
      {"a/..", false},
      {"./index.html", false},
      {"a//b", false},
      {"a/", false},
      {"C:/windows", false},
      {"c:file", false},
      {"a\\b", false},
      {std::string("a\0b", 3), false},
      {"tab\there", false},
      {"bell\x7f", false},
      {std::string(513, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_safe_file_path(c.path), c.safe) << c.path;
}

TEST(AppFileLists, CountSizeEncodingAndDuplicatesAreChecked) {
  const auto file = [](std::string path, std::string content, std::string encoding = "utf8") {
    return Json{{"path", std::move(path)}, {"content", std::move(content)}, {"encoding", encoding}};
  };
  Json fifty = Json::array();
  for (int i = 0; i < 50; ++i) fifty.push_back(file("f" + std::to_string(i) + ".js", "x"));
  ASSERT_TRUE(read_app_files(fifty));
  Json fifty_one = fifty;
  fifty_one.push_back(file("last.js", "x"));
  EXPECT_FALSE(read_app_files(fifty_one));

  // Base64 counts its decoded bytes: 5 MiB exactly passes, one byte more does not.
  const std::string full(kMaxAppBytes - 3, 'a');
  // The first file has 5242877 bytes and "AAAA" decodes to 3, together 5242880, exactly the limit.
  // Counting the 4 encoded characters instead would go one over and fail.
  EXPECT_TRUE(read_app_files(Json::array({file("a.txt", full), file("b.bin", "AAAA", "base64")})));
  EXPECT_FALSE(
      read_app_files(Json::array({file("a.txt", full + "a"), file("b.bin", "AAAA", "base64")})));

  struct Case {
    Json files;
    std::string error;
  };
  // Each row breaks one rule, so the message shows which check answered.
  const Case cases[] = {
      {Json::array(), "files must be a non-empty array"},
      {Json::array({file("a/../../x", "")}), "unsafe file path: \"a/../../x\""},
      {Json::array({file("a.png", "not base64!", "base64")}),
       "content of \"a.png\" is not valid base64"},
      {Json::array({file("a", "", "latin1")}), "encoding must be \"utf8\" or \"base64\""},
      {Json::array({file("a", ""), file("a", "")}), "duplicate file path: \"a\""},
  };
  for (const auto& c : cases) {
    const auto result = read_app_files(c.files);
    ASSERT_FALSE(result) << c.files.dump();
    EXPECT_EQ(result.error(), c.error);
  }
}

}  // namespace
}  // namespace orvia::gateway::routes
