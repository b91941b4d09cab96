#pragma once

#include <string>
#include <string_view>

namespace orvia::login {

// Decodes %XX escapes (hex digits of either case); every other byte, a malformed "%" and "+"
// included, is kept. The bytes are then read as UTF-8 with invalid sequences replaced by U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace orvia::login
