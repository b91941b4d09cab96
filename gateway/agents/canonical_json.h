#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvia::gateway::agents {

using Json = nlohmann::ordered_json;

// Containers nested this deep or deeper are refused, as the studio refuses them.
inline constexpr std::size_t kMaxCanonicalDepth = 256;

// The text the studio hashes for the same value, byte for byte: object keys sorted by UTF-16 code
// unit at every level, numbers written as JavaScript writes them (every number is a double there),
// strings escaped as JSON.stringify escapes them.
std::expected<std::string, std::string> canonical_json(const Json& value);

// A number as JavaScript's Number.prototype.toString writes it.
std::string javascript_number(double value);

// Lower-case hex SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);

// sha256_hex of the canonical JSON; nesting too deep gives the canonical error.
std::expected<std::string, std::string> canonical_hash(const Json& value);

}  // namespace orvia::gateway::agents
