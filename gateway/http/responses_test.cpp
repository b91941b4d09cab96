/*
 * Runs json_body over accepted and refused bodies, and expects status 400 with each refusal.
 * Objects are not required here, so a bare number may pass.
 */
#include "http/responses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/json_depth.h"

namespace orvia::gateway::http {
namespace {

TEST(JsonBody, AcceptsOnlyAWholeValueWithinTheDepthLimit) {
  using namespace std::string_literals;
  struct Case {
    std::string body;
    bool accepted;
  };
  // The bracket cases sit on both sides of the limit: exactly kMaxJsonDepth levels pass and one
  // more fails. The s suffix keeps the bytes after a NUL, which a plain literal converted to
  // std::string would lose.
  const std::vector<Case> cases = {
      {R"({"a":[1,{"b":null}]})", true},
      {"7", true},
      {std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), true},
      {std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), false},
      {R"({"a":1} {"b":2})", false},
      // A NUL byte is no JSON anywhere; nothing after one may be ignored.
      {"{\"a\":1}\0{\"b\":2}"s, false},
      {"7\0"s, false},
      {"{\"a\":\"x\0y\"}"s, false},
  };
  for (const auto& c : cases) {
    Request request;
    request.body = c.body;
    Response response;
    const auto value = json_body(request, response, false);
    EXPECT_EQ(value.has_value(), c.accepted) << c.body.substr(0, 40);
    if (!c.accepted) {
      EXPECT_EQ(response.status, 400) << c.body.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace orvia::gateway::http
