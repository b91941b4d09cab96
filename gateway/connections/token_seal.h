#pragma once

#include <string>
#include <string_view>

namespace orvia::gateway::connections {

// A provider token as it is kept at rest: XSalsa20-Poly1305 (libsodium's secretbox) under a key
// derived from the signing key, with a fresh nonce, base64url-encoded. The gateway never hands a
// token back through any route.
std::string seal_provider_token(std::string_view signing_key, std::string_view token);

}  // namespace orvia::gateway::connections
