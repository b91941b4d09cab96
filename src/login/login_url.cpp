/*
 * Checks the gateway against the allowlist, then places the percent-encoded loopback callback
 * address in the query of its sign-in page.
 */
#include "login/login_url.hpp"

#include <algorithm>

namespace orvia::login {
namespace {

// Plain ASCII ranges, so the locale has no influence here, unlike with std::isalnum.
bool is_unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Unsigned, so that byte >> 4 stays within 0 to 15 for bytes above 0x7F: 0xC3 becomes %C3.
  for (const unsigned char byte : text) {
    if (is_unreserved(byte)) {
      encoded += static_cast<char>(byte);
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

// Escapes quotes and backslashes so that the end of the value stays recognisable in the message.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::expected<std::string, std::string> build_login_url(
    std::string_view gateway_base_url, std::uint16_t port, std::string_view callback_path,
    std::span<const std::string> allowed_gateways) {
  std::string_view base = gateway_base_url;
  while (base.ends_with('/')) {
    base.remove_suffix(1);
  }
  if (std::ranges::find(allowed_gateways, base) == allowed_gateways.end()) {
    return std::unexpected("gateway_base_url " + quoted(gateway_base_url) +
                           " is not an allowed Orvia gateway");
  }
  // callback_path must bring its own leading slash; none is inserted after the port.
  const std::string redirect_uri =
      "http://127.0.0.1:" + std::to_string(port) + std::string(callback_path);
  return std::string(base) + "/auth/login?redirect_uri=" + percent_encode(redirect_uri);
}

}  // namespace orvia::login
