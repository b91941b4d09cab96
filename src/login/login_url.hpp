#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace orvia::login {

// The gateway's sign-in page with `redirect_uri` pointing at the loopback callback. The base URL,
// trailing slashes removed, must be one of `allowed_gateways` exactly; otherwise the error names
// the value received.
std::expected<std::string, std::string> build_login_url(
    std::string_view gateway_base_url, std::uint16_t port, std::string_view callback_path,
    std::span<const std::string> allowed_gateways);

}  // namespace orvia::login
