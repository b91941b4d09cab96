#include "updater/check.hpp"

#include <chrono>
#include <utility>

#include "updater/http_get.hpp"

namespace orvia::updater {

namespace {
// The feed is a small document; a check that takes longer than this is treated as failed.
constexpr std::chrono::milliseconds kFeedTimeout{30000};
}  // namespace

std::expected<std::optional<Update>, std::string> check(std::string_view feed_url,
                                                        std::string_view current_version,
                                                        std::string_view platform_key,
                                                        std::stop_token stop) {
  const auto body =
      http_get_text(feed_url, {.overall_timeout = kFeedTimeout, .stop = std::move(stop)});
  if (!body) return std::unexpected(body.error());
  const auto manifest = parse_manifest(*body);
  if (!manifest) return std::unexpected(manifest.error());
  return select_update(*manifest, current_version, platform_key);
}

}  // namespace orvia::updater
