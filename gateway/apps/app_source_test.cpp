/*
 * Checks entry_path on lists already sorted by path, because it picks the first match in the order
 * given.
 */
#include "apps/app_source.h"

#include <gtest/gtest.h>

namespace orvia::gateway::routes {
namespace {

TEST(AppEntryPath, IndexHtmlElseTheFirstPageElseTheFirstFile) {
  const auto files = [](std::vector<std::string> paths) {
    std::vector<AppFile> out;
    for (auto& path : paths) out.push_back({std::move(path), "utf8", ""});
    return out;
  };
  struct Case {
    std::vector<std::string> paths;  // as the store lists them, by path
    std::string entry;
  };
  // The second row shows that case is ignored and a nested index.html gets no preference. In the
  // last row neither name has an HTML extension, so the first file is the answer.
  const Case cases[] = {
      {{"app.js", "index.html", "pages/a.html"}, "index.html"},
      {{"about.HTML", "b.js", "pages/index.html"}, "about.HTML"},
      {{"a.js", "z/home.htm"}, "z/home.htm"},
      {{"data.json", "style.css"}, "data.json"},
      {{"html", "page.html.txt"}, "html"},
  };
  for (const auto& c : cases) EXPECT_EQ(entry_path(files(c.paths)), c.entry) << c.entry;
}

}  // namespace
}  // namespace orvia::gateway::routes
