/*
 * Runs inline_scripts over small HTML snippets, first ones whose scripts must come back exactly
 * and in order, then ones that must be refused.
 */
#include "inline_scripts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia::asset_embedder {
namespace {

// The expected views refer to string literals, so they stay valid however the cases are copied.
struct Case {
  std::string html;
  std::vector<std::string_view> scripts;
};

TEST(InlineScripts, FindsEveryScriptWithoutSrc) {
  const std::vector<Case> cases{
      {"<script>a()</script>", {"a()"}},
      {"<script src=\"/x.js\"></script><script>b</script>", {"b"}},
      {"<script src=/x.js></script>", {}},
      {"<script async src></script>", {}},
      {"<SCRIPT type=\"importmap\">{}</SCRIPT >", {"{}"}},
      {"<script\ntype='module'>m</script>", {"m"}},
      {"<script data-x=\"a>b\" >c</script>", {"c"}},
      {"<script data-src=\"x\">d</script>", {"d"}},
      {"<!-- <script>no</script> --><script>yes</script>", {"yes"}},
      {"<scripts>no</scripts><noscript>none</noscript>", {}},
      {"<script>let s = \"</scripts>\";</script>", {"let s = \"</scripts>\";"}},
      {"<script></script>", {""}},
      {"<p>1 < 2</p><script>\r\n x \r\n</script>", {"\r\n x \r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    const auto scripts = inline_scripts(c.html);
    ASSERT_TRUE(scripts.has_value()) << scripts.error();
    // Compares the text of the views as well as their number and order, so line breaks and spaces
    // inside a script must survive unchanged.
    EXPECT_EQ(*scripts, c.scripts);
  }
}

TEST(InlineScripts, RefusesWhatTheBrowserWouldReadDifferently) {
  // One row each for a missing end tag, an attribute quote that never closes and a comment that
  // never closes.
  for (const std::string html :
       {"<script>never closed", "<script type=\"x>text</script>", "<!-- <script>x</script>"}) {
    SCOPED_TRACE(html);
    EXPECT_FALSE(inline_scripts(html).has_value());
  }
}

}  // namespace
}  // namespace orvia::asset_embedder
