#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "settings.hpp"
#include "url.hpp"

namespace orvia::embedded {

// One "<base URL>/*" pattern: same scheme, host and port, and a path under the base's path.
struct ScopePattern {
  ParsedUrl base;

  bool matches(const ParsedUrl& url) const;
};

// The URL patterns the page's HTTP client may reach: every allowed gateway + "/*".
std::expected<std::vector<ScopePattern>, std::string> http_scope(const config::Settings& settings);

// True when `url` parses, carries no userinfo and matches one of the patterns.
bool in_scope(const std::vector<ScopePattern>& scope, std::string_view url);

}  // namespace orvia::embedded
