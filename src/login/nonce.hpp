#pragma once

#include <expected>
#include <string>

namespace orvia::login {

// 16 bytes from the system's cryptographic random source as 32 lowercase hex digits.
std::expected<std::string, std::string> generate_nonce();

}  // namespace orvia::login
