/*
 * Checks tokens directly against sign_token and verify_token, with the time given as a plain
 * number. The cases cover the expiry boundary, tokens whose text or key does not fit the
 * signature, and correctly signed tokens whose contents have the wrong type.
 */
#include "auth/jwt.h"

#include <gtest/gtest.h>

#include "auth/secrets.h"

namespace orvia::gateway::auth {
namespace {

constexpr std::string_view kKey = "test-signing-key-of-reasonable-length";

TEST(Jwt, SignedTokenVerifiesUntilItsExpiry) {
  const Claims claims{"oid-1", "Ada", 1000, 1060};
  const auto token = sign_token(claims, kKey);
  // 1059 is the last second at which the token holds; at 1060, its exp, it is already expired.
  const auto verified = verify_token(token, kKey, 1059);
  ASSERT_TRUE(verified) << verified.error();
  EXPECT_EQ(verified->oid, "oid-1");
  EXPECT_EQ(verified->name, "Ada");
  EXPECT_EQ(verified->expires_at, 1060);
  EXPECT_EQ(verify_token(token, kKey, 1060).error(), "token expired");
}

TEST(Jwt, RejectsForgedAndMalformedTokens) {
  const auto token = sign_token({"oid-1", "Ada", 1000, 5000}, kKey);
  const auto dot1 = token.find('.');
  const auto dot2 = token.rfind('.');
  const std::string header = token.substr(0, dot1);
  const std::string signature = token.substr(dot2 + 1);
  // Well-formed and unexpired at time 2000, so it can only be refused for its signature.
  const std::string forged_payload =
      base64url(R"({"sub":"oid-2","oid":"oid-2","name":"Eve","iat":1000,"exp":5000})");
  const std::string none_header = base64url(R"({"alg":"none","typ":"JWT"})");
  const std::string rejected[] = {
      header + "." + forged_payload + "." + signature,  // payload swapped
      none_header + "." + forged_payload + ".",         // unsigned
      token.substr(0, dot2),                            // signature dropped
      token + ".extra",                                 // four parts
      "not-a-token",                                    // no dots
      token.substr(0, token.size() - 2) + "AA",         // signature altered
  };
  for (const auto& bad : rejected) {
    EXPECT_FALSE(verify_token(bad, kKey, 2000)) << bad;
  }
  // The untouched token under another key: here the key alone is wrong.
  EXPECT_FALSE(verify_token(token, "another-key", 2000));
}

// The tokens are signed with the right key, so they get past the signature check and reach the
// code that reads header and claims.
TEST(Jwt, RefusesSignedClaimsOfTheWrongType) {
  struct Case {
    const char* header;
    const char* payload;
    const char* error;
  };
  // Each case has a single fault, so the expected message shows which check caught it. 1.5 is a
  // JSON number but not an integer.
  const Case cases[] = {
      {R"({"alg":5})", R"({"sub":"a","iat":1,"exp":5000})", "unsupported token algorithm"},
      {R"({"alg":null})", R"({"sub":"a","iat":1,"exp":5000})", "unsupported token algorithm"},
      {R"({"alg":"HS256"})", R"({"sub":"a","name":5,"iat":1,"exp":5000})", "malformed token"},
      {R"({"alg":"HS256"})", R"({"sub":"a","iat":1.5,"exp":5000})", "malformed token"},
  };
  for (const auto& c : cases) {
    const auto verified = verify_token(sign_token_parts(c.header, c.payload, kKey), kKey, 2000);
    // Stops here on an accepted token, because error() may not be called on a result that holds a
    // value.
    ASSERT_FALSE(verified) << c.header << c.payload;
    EXPECT_EQ(verified.error(), c.error) << c.header << c.payload;
  }
}

}  // namespace
}  // namespace orvia::gateway::auth
