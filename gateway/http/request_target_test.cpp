/*
 * Checks target, form and escape decoding against literal inputs, including what must be refused
 * or left alone.
 */
#include "http/request_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia::gateway::http {
namespace {

TEST(RequestTarget, PathAndQueryAreDecoded) {
  struct Case {
    std::string target;
    std::string path;
    Params params;
  };
  // The cases pin that "+" is a space in the query but stays in the path, that "%2F" decodes
  // inside a value, and that "flag" and "empty=" read alike. Params is sorted by key, so the
  // comparison ignores the order of different keys.
  const std::vector<Case> cases = {
      {"/api/me", "/api/me", {}},
      {"/api/app-data/notes/a%20b", "/api/app-data/notes/a b", {}},
      {"/a+b?q=two+words&r=%2Fx", "/a+b", {{"q", "two words"}, {"r", "/x"}}},
      {"/x?flag&empty=&k=1&k=2", "/x", {{"flag", ""}, {"empty", ""}, {"k", "1"}, {"k", "2"}}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_target(c.target);
    ASSERT_TRUE(parsed) << c.target;
    EXPECT_EQ(parsed->path, c.path) << c.target;
    EXPECT_EQ(parsed->params, c.params) << c.target;
  }
  // In turn: no leading slash, a full URL, a broken escape, and the asterisk form.
  for (const std::string bad : {"api/me", "http://example.com/", "/a%zz", "*"}) {
    EXPECT_FALSE(parse_target(bad)) << bad;
  }
}

TEST(RequestTarget, FormBodiesAndEscapedHeaderValues) {
  const auto form = parse_form("redirect_uri=http%3A%2F%2F127.0.0.1%3A5123%2Fcb&oid=a+b");
  ASSERT_TRUE(form);
  EXPECT_EQ(*form, (Params{{"oid", "a b"}, {"redirect_uri", "http://127.0.0.1:5123/cb"}}));
  EXPECT_EQ(percent_decoded("r%C3%A9sum%C3%A9.pdf"), "résumé.pdf");
  EXPECT_EQ(percent_decoded("100%.txt"), "100%.txt");  // not an escape: kept as sent
}

}  // namespace
}  // namespace orvia::gateway::http
