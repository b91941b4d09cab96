/*
 * Signs and verifies HS256 tokens of the form header.payload.signature. sign_token builds the two
 * JSON texts and leaves encoding and signing to sign_token_parts. verify_token recomputes the same
 * mac over the text as received, and only after the signature matches does it parse the header,
 * then the claims, and compare the expiry. Nothing is kept between calls: key and time are passed
 * in.
 */
#include "auth/jwt.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "auth/secrets.h"

namespace orvia::gateway::auth {

namespace {

using nlohmann::ordered_json;

// The init, update and final calls accept a key of any length, while libsodium's one-shot call
// expects exactly 32 bytes. The result is raw bytes that may include NUL, hence the explicit size.
std::string mac(std::string_view signing_input, std::string_view key) {
  unsigned char out[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(
      &state, reinterpret_cast<const unsigned char*>(signing_input.data()), signing_input.size());
  crypto_auth_hmacsha256_final(&state, out);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::expected<ordered_json, std::string> decode_part(std::string_view part) {
  auto bytes = decode_base64url(part);
  if (!bytes) return std::unexpected("malformed token");
  // With exceptions turned off, bad JSON parses to a discarded value, which is not an object
  // either. The one test below covers both that and valid JSON of another kind.
  auto json = ordered_json::parse(*bytes, nullptr, false);
  if (!json.is_object()) return std::unexpected("malformed token");
  return json;
}

}  // namespace

std::string sign_token(const Claims& claims, std::string_view key) {
  const ordered_json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  // sub and oid carry the same value; verify_token reads it back from sub.
  const ordered_json payload = {{"sub", claims.oid},
                                {"oid", claims.oid},
                                {"name", claims.name},
                                {"iat", claims.issued_at},
                                {"exp", claims.expires_at}};
  return sign_token_parts(header.dump(), payload.dump(), key);
}

std::string sign_token_parts(std::string_view header_json, std::string_view payload_json,
                             std::string_view key) {
  std::string input = base64url(header_json) + "." + base64url(payload_json);
  return input + "." + base64url(mac(input, key));
}

std::expected<Claims, std::string> verify_token(std::string_view token, std::string_view key,
                                                std::int64_t now) {
  const auto first = token.find('.');
  // Exactly two dots are required: "a.b" and "a.b.c.d" are both malformed. If there is no first
  // dot, npos is passed on as the second.
  const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return std::unexpected("malformed token");
  }
  const auto signing_input = token.substr(0, second);
  const auto signature = decode_base64url(token.substr(second + 1));
  const std::string expected = mac(signing_input, key);
  // The sizes must be compared first, since sodium_memcmp reads expected.size() bytes from both
  // sides. It takes the same time wherever the bytes differ.
  if (!signature || signature->size() != expected.size() ||
      sodium_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
    return std::unexpected("invalid token signature");
  }
  auto header = decode_part(token.substr(0, first));
  if (!header) return std::unexpected(header.error());
  // Compared as JSON: a member of another type is refused, not thrown on.
  if (const auto alg = header->find("alg"); alg == header->end() || *alg != "HS256") {
    return std::unexpected("unsupported token algorithm");
  }
  // For "aa.bbb.cc" the dots are at 2 and 6, so this takes 6 - 2 - 1 = 3 characters from position
  // 3.
  auto payload = decode_part(token.substr(first + 1, second - first - 1));
  if (!payload) return std::unexpected(payload.error());
  const auto& p = *payload;
  // contains comes before each [] because reading a missing key of a const object is undefined.
  // The type checks keep the get calls below from throwing. name may be absent and then reads as
  // empty.
  if (!p.contains("sub") || !p["sub"].is_string() || !p.contains("exp") ||
      !p["exp"].is_number_integer() || !p.contains("iat") || !p["iat"].is_number_integer() ||
      (p.contains("name") && !p["name"].is_string())) {
    return std::unexpected("malformed token");
  }
  Claims claims{p["sub"].get<std::string>(), p.value("name", ""), p["iat"].get<std::int64_t>(),
                p["exp"].get<std::int64_t>()};
  if (now >= claims.expires_at) return std::unexpected("token expired");
  return claims;
}

}  // namespace orvia::gateway::auth
