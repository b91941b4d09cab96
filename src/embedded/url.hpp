#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace orvia::embedded {

// The parts of an absolute URL that access decisions look at, as libcurl parses them
// (the same parser the HTTP client uses, so a check and a request never disagree).
struct ParsedUrl {
  std::string scheme;  // lower case
  std::string host;    // lower case
  std::string port;    // explicit, or the scheme's default
  std::string path;    // at least "/"
  bool has_userinfo = false;
  bool has_query_or_fragment = false;
};

struct UrlOptions {
  // Schemes libcurl does not speak (such as the app-private one) are refused unless allowed.
  bool any_scheme = false;
};

std::expected<ParsedUrl, std::string> parse_url(std::string_view text, UrlOptions options = {});

// scheme://host[:port] of a parsed URL, the port omitted when it is the scheme's default.
std::string origin_of(const ParsedUrl& url);

}  // namespace orvia::embedded
