#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "http/message.h"

namespace orvia::gateway::http {

struct RequestTarget {
  std::string path;  // percent-decoded
  Params params;     // decoded, "+" read as a space
};

// Reads an origin-form target ("/a%20b?x=1&y=two+words"); an error for anything else.
std::expected<RequestTarget, std::string> parse_target(std::string_view target);

// `text` with its percent escapes decoded; text that is not validly escaped stays as it is.
std::string percent_decoded(std::string_view text);

// The parameters of an application/x-www-form-urlencoded body; nothing when it is malformed.
std::expected<Params, std::string> parse_form(std::string_view body);

}  // namespace orvia::gateway::http
