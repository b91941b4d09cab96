#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvia::login {

bool is_valid_utf8(std::string_view bytes);

// Invalid sequences become U+FFFD, one per maximal invalid subpart (the Unicode-recommended
// substitution).
std::string to_utf8_lossy(std::string_view bytes);

// Words of valid UTF-8 text separated by runs of Unicode white space.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

}  // namespace orvia::login
