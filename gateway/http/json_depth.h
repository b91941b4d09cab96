#pragma once

#include <cstddef>
#include <string_view>

namespace orvia::gateway::http {

// The deepest request body any route needs is a few levels; the JSON parser recurses once per
// level and a 100,000-deep value overflowed the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when arrays and objects in `text` nest deeper than `limit`. Reads brackets outside
// strings only, without parsing, so it is safe on any input and runs before the parser.
bool nests_deeper_than(std::string_view text, std::size_t limit);

}  // namespace orvia::gateway::http
