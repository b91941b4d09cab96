#include "auth/redirect_rule.h"

#include <gtest/gtest.h>

namespace orvia::gateway::auth {
namespace {

constexpr int kBrowserPort = 47801;

TEST(RedirectRule, AcceptsOnlyTheLoopbackCallbackAndTheBrowserOrigin) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  const Case cases[] = {
      {"http://127.0.0.1:5123/callback/0123456789abcdef0123456789abcdef", true},
      {"http://127.0.0.1:65535/callback/ffffffffffffffffffffffffffffffff", true},
      {"http://127.0.0.1:47801/", true},
      {"http://127.0.0.1:47801", true},
      {"http://127.0.0.1:47801/agents?tab=runs#top", true},
      // Another host, scheme or user-info trick.
      {"http://localhost:5123/callback/0123456789abcdef0123456789abcdef", false},
      {"https://127.0.0.1:5123/callback/0123456789abcdef0123456789abcdef", false},
      {"http://127.0.0.1.evil.example:5123/callback/0123456789abcdef0123456789abcdef", false},
      {"http://127.0.0.1:47801@evil.example/", false},
      {"http://evil.example/?http://127.0.0.1:47801/", false},
      // Other paths and port forms.
      {"http://127.0.0.1:5123/callbacks/0123456789abcdef0123456789abcdef", false},
      {"http://127.0.0.1:5123/callback/0123456789abcdef0123456789abcdef/", false},
      {"http://127.0.0.1:5123/callback/0123456789abcdef0123456789abcdef?x=1", false},
      {"http://127.0.0.1/callback/0123456789abcdef0123456789abcdef", false},
      {"http://127.0.0.1:05123/callback/0123456789abcdef0123456789abcdef", false},
      {"http://127.0.0.1:65536/callback/0123456789abcdef0123456789abcdef", false},
      {"http://127.0.0.1:478010/", false},
      // Nonce not 32 lowercase hex digits.
      {"http://127.0.0.1:5123/callback/0123456789ABCDEF0123456789ABCDEF", false},
      {"http://127.0.0.1:5123/callback/0123456789abcdef0123456789abcde", false},
      {"http://127.0.0.1:5123/callback/0123456789abcdef0123456789abcdeg", false},
      // Characters browsers rewrite.
      {"http://127.0.0.1:47801\\@evil.example/", false},
      {"http://127.0.0.1:47801/ x", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto result = check_redirect_uri(c.uri, kBrowserPort);
    EXPECT_EQ(result.has_value(), c.allowed) << c.uri;
    if (!result) {
      EXPECT_FALSE(result.error().empty()) << c.uri;
    }
  }
}

TEST(RedirectRule, ResultParameterKeepsTheQueryAndReplacesAnOldResult) {
  struct Case {
    const char* uri;
    const char* expected;
  };
  const Case cases[] = {
      {"http://127.0.0.1:47801/", "http://127.0.0.1:47801/?code=C"},
      {"http://127.0.0.1:47801/a?x=1&y=2", "http://127.0.0.1:47801/a?x=1&y=2&code=C"},
      {"http://127.0.0.1:47801/a?code=old&x=1&error=e", "http://127.0.0.1:47801/a?x=1&code=C"},
      {"http://127.0.0.1:47801/a?x=1#frag", "http://127.0.0.1:47801/a?x=1&code=C#frag"},
      {"http://127.0.0.1:47801/a?codex=1", "http://127.0.0.1:47801/a?codex=1&code=C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_result_parameter(c.uri, "code", "C"), c.expected) << c.uri;
  }
}

}  // namespace
}  // namespace orvia::gateway::auth
