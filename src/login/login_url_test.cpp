/*
 * Pins down the exact URLs and error messages of build_login_url, and the shape of the nonce that
 * forms the last part of a callback path. Results are compared as whole strings, so a change in
 * encoding, slash handling or wording shows up here.
 */
#include "login/login_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "login/nonce.hpp"

namespace orvia::login {
namespace {

const std::vector<std::string> kAllowed = {"https://gateway.orvia.example",
                                           "https://dev-gateway.orvia.example"};
constexpr std::string_view kPath = "/callback/0123456789abcdef0123456789abcdef";
// The encoded form of kPath on port 8123; it must change together with kPath and with the port
// passed in the tests.
constexpr std::string_view kEncodedRedirect =
    "http%3A%2F%2F127.0.0.1%3A8123%2Fcallback%2F0123456789abcdef0123456789abcdef";

TEST(LoginUrl, AcceptsAllowedGatewaysWithTrailingSlashesStripped) {
  for (const std::string base : {"https://gateway.orvia.example", "https://gateway.orvia.example/",
                                 "https://gateway.orvia.example///"}) {
    const auto url = build_login_url(base, 8123, kPath, kAllowed);
    ASSERT_TRUE(url.has_value()) << base << ": " << url.error();
    EXPECT_EQ(*url, "https://gateway.orvia.example/auth/login?redirect_uri=" +
                        std::string(kEncodedRedirect));
  }
  // Port 1 shows that the number is written without padding.
  EXPECT_EQ(build_login_url("https://dev-gateway.orvia.example", 1, "/callback/x", kAllowed),
            "https://dev-gateway.orvia.example/auth/login?redirect_uri="
            "http%3A%2F%2F127.0.0.1%3A1%2Fcallback%2Fx");
}

TEST(LoginUrl, EncodesEveryByteOutsideTheUnreservedSet) {
  // 65535 is the largest port. The last character of the path is two UTF-8 bytes, each of which
  // gets its own escape, %C3%A9.
  const auto url =
      build_login_url("https://gateway.orvia.example", 65535, "/A-z.0_9~ ?&=%+\xC3\xA9", kAllowed);
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(*url,
            "https://gateway.orvia.example/auth/login?redirect_uri="
            "http%3A%2F%2F127.0.0.1%3A65535%2FA-z.0_9~%20%3F%26%3D%25%2B%C3%A9");
}

TEST(LoginUrl, RefusesOtherGatewaysNamingTheValueAsReceived) {
  struct Case {
    std::string base;
    std::string message;
  };
  // The near misses differ from an allowed gateway in letter case, scheme, a longer host or an
  // added path. The third message keeps the trailing slash, because the error quotes the argument
  // and not the trimmed base. The last case covers the escaping of quotes and backslashes.
  const Case cases[] = {
      {"https://GATEWAY.orvia.example",
       R"(gateway_base_url "https://GATEWAY.orvia.example" is not an allowed Orvia gateway)"},
      {"http://gateway.orvia.example",
       R"(gateway_base_url "http://gateway.orvia.example" is not an allowed Orvia gateway)"},
      {"https://gateway.orvia.example.evil.test/",
       R"(gateway_base_url "https://gateway.orvia.example.evil.test/" is not an allowed Orvia gateway)"},
      {"https://gateway.orvia.example/path",
       R"(gateway_base_url "https://gateway.orvia.example/path" is not an allowed Orvia gateway)"},
      {"", R"(gateway_base_url "" is not an allowed Orvia gateway)"},
      {R"(https://a"b\c)", R"(gateway_base_url "https://a\"b\\c" is not an allowed Orvia gateway)"},
  };
  for (const auto& [base, message] : cases) {
    const auto url = build_login_url(base, 8123, kPath, kAllowed);
    ASSERT_FALSE(url.has_value()) << base;
    EXPECT_EQ(url.error(), message);
  }
}

TEST(Nonce, IsFreshLowercaseHex) {
  const auto first = generate_nonce();
  const auto second = generate_nonce();
  ASSERT_TRUE(first && second);
  // With 128 random bits a chance collision is negligible, so equal values mean that the source
  // repeats itself.
  EXPECT_NE(*first, *second);
  for (const auto& nonce : {*first, *second}) {
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos) << nonce;
  }
}

}  // namespace
}  // namespace orvia::login
