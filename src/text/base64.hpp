#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvia::text {

// Standard base64 with padding (RFC 4648 §4).
std::string to_base64(std::string_view bytes);
// Nothing unless the whole of `text` is base64 with its padding.
std::optional<std::string> from_base64(std::string_view text);

}  // namespace orvia::text
