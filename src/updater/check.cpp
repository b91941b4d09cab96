#include "updater/check.hpp"

#include <chrono>

#include "updater/http_get.hpp"

namespace orvia::updater {

namespace {
// The feed is a small document; a check that takes longer than this is treated as failed.
constexpr std::chrono::milliseconds kFeedTimeout{30000};
}  // namespace

std::expected<std::optional<Update>, std::string> check(std::string_view feed_url,
                                                        std::string_view current_version,
                                                        std::string_view platform_key) {
  const auto body = http_get_text(feed_url, kFeedTimeout);
  if (!body) return std::unexpected(body.error());
  const auto manifest = parse_manifest(*body);
  if (!manifest) return std::unexpected(manifest.error());
  return select_update(*manifest, current_version, platform_key);
}

}  // namespace orvia::updater
