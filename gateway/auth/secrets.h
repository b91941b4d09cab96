#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvia::gateway::auth {

// URL-safe base64 without padding.
std::string base64url(std::string_view bytes);
// Nothing when the text is not URL-safe base64 without padding.
std::optional<std::string> decode_base64url(std::string_view text);

// A fresh random value of `bytes` bytes, base64url-encoded (codes, telemetry tokens).
std::string random_token(std::size_t bytes = 32);
std::string random_bytes(std::size_t bytes);

// A random version-4 UUID in lowercase 8-4-4-4-12 form.
std::string random_uuid();

// One-way digest used to store codes and tokens without keeping them in the clear.
std::string digest(std::string_view secret);

}  // namespace orvia::gateway::auth
