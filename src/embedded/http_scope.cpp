/*
 * Builds URL patterns from the allowed gateways and tests URLs against them, comparing parsed
 * parts rather than raw text.
 */
#include "http_scope.hpp"

#include <algorithm>

namespace orvia::embedded {

bool ScopePattern::matches(const ParsedUrl& url) const {
  if (url.scheme != base.scheme || url.host != base.host || url.port != base.port) return false;
  // The closing slash keeps the match on a segment boundary: base path "/api" admits "/api/me" but
  // neither "/apix" nor "/api" itself.
  std::string prefix = base.path;
  if (!prefix.ends_with('/')) prefix += '/';
  return url.path.starts_with(prefix);
}

std::expected<std::vector<ScopePattern>, std::string> http_scope(const config::Settings& settings) {
  std::vector<ScopePattern> scope;
  for (const std::string_view gateway : settings.allowed_gateways()) {
    auto base = parse_url(gateway);
    if (!base) return std::unexpected("gateway URL " + std::string(gateway) + ": " + base.error());
    // One unsuitable gateway fails the whole scope instead of being left out of it.
    if (base->has_userinfo || base->has_query_or_fragment) {
      return std::unexpected("gateway URL " + std::string(gateway) + " is not a plain base URL");
    }
    scope.push_back({std::move(*base)});
  }
  return scope;
}

bool in_scope(const std::vector<ScopePattern>& scope, std::string_view url) {
  const auto parsed = parse_url(url);
  // A URL that does not parse counts as outside the scope.
  if (!parsed || parsed->has_userinfo) return false;
  return std::ranges::any_of(scope, [&](const ScopePattern& p) { return p.matches(*parsed); });
}

}  // namespace orvia::embedded
