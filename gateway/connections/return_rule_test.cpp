#include "connections/return_rule.h"

#include <gtest/gtest.h>

namespace orvia::gateway::connections {
namespace {

TEST(ReturnRule, OnlyPagesOfTheStudioOriginsPass) {
  constexpr std::string_view browser = "http://127.0.0.1:47801";
  const struct {
    std::string_view address;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:47801/connections", true},
      {"http://127.0.0.1:47801", true},
      {"http://127.0.0.1:47801?x=1", true},
      {"http://127.0.0.1:47801#top", true},
      {"orvia://localhost/connections?tab=1", true},
      {"", false},
      {"http://127.0.0.1:478011/connections", false},
      {"http://127.0.0.1:47801.evil.example/", false},
      {"http://127.0.0.1:47801@evil.example/", false},
      {"http://evil.example@127.0.0.1:47801/", false},
      {"http://127.0.0.1:47800/connections", false},
      {"https://127.0.0.1:47801/connections", false},
      {"HTTP://127.0.0.1:47801/connections", false},
      {"orvia://localhost.evil.example/", false},
      {"orvia://localhostx/", false},
      {"//127.0.0.1:47801/connections", false},
      {"/connections", false},
      {"javascript:alert(1)//http://127.0.0.1:47801/", false},
      {"http://127.0.0.1:47801/a b", false},
      {"http://127.0.0.1:47801/\r\nSet-Cookie: x", false},
      {"http://127.0.0.1:47801\\@evil.example/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_studio_return_address(c.address, browser), c.allowed) << c.address;
  }
}

}  // namespace
}  // namespace orvia::gateway::connections
