/*
 * Turns escapes into raw bytes first and repairs UTF-8 afterwards, because one character can span
 * several escapes, as in %C3%A9.
 */
#include "login/percent_decode.hpp"

#include <optional>

#include "login/utf8.hpp"

namespace orvia::login {
namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Two characters must follow: in "ab%4" the index is 2, and 4 < 4 fails, so the percent sign
    // is kept.
    if (text[at] == '%' && at + 2 < text.size()) {
      const auto high = hex_value(text[at + 1]);
      const auto low = hex_value(text[at + 2]);
      if (high && low) {
        bytes += static_cast<char>(*high * 16 + *low);
        at += 2;
        continue;
      }
    }
    bytes += text[at];
  }
  return to_utf8_lossy(bytes);
}

}  // namespace orvia::login
