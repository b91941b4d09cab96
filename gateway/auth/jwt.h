#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace orvia::gateway::auth {

struct Claims {
  std::string oid;
  std::string name;
  std::int64_t issued_at = 0;
  std::int64_t expires_at = 0;
};

// HS256 JSON Web Token carrying sub, oid, name, iat and exp.
std::string sign_token(const Claims& claims, std::string_view key);

// Signs header and payload JSON texts as they are: what sign_token does with its own, and how
// tests make tokens the gateway would never issue.
std::string sign_token_parts(std::string_view header_json, std::string_view payload_json,
                             std::string_view key);

// Checks form, algorithm, signature and expiry (now >= exp is expired).
std::expected<Claims, std::string> verify_token(std::string_view token, std::string_view key,
                                                std::int64_t now);

}  // namespace orvia::gateway::auth
