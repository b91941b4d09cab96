#include "http/json_depth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia::gateway::http {
namespace {

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool deeper;
  };
  const std::vector<Case> cases = {
      {"[[1]]", 2, false},
      {"[[[1]]]", 2, true},
      {R"({"a":{"b":[1]}})", 3, false},
      {R"({"a":{"b":[[1]]}})", 3, true},
      {"[1],[2],[3]", 1, false},  // siblings do not add up
      {R"(["[[[[", "{{{{"])", 1, false},
      {R"(["\"[[[[", 1])", 1, false},  // an escaped quote does not end the string
      {R"(["\\", [[1]]])", 2, true},   // an escaped backslash does not escape the quote
      {"]]]][[", 2, false},            // malformed: left to the parser
      {std::string(100'000, '[') + std::string(100'000, ']'), 256, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nests_deeper_than(c.text, c.limit), c.deeper) << c.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace orvia::gateway::http
