#pragma once

#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "updater/manifest.hpp"

namespace orvia::updater {

// Fetches the release manifest at `feed_url` and answers the release for `platform_key` when
// it is newer than `current_version`, nothing when the running version is current. A stop
// request abandons the check.
std::expected<std::optional<Update>, std::string> check(std::string_view feed_url,
                                                        std::string_view current_version,
                                                        std::string_view platform_key,
                                                        std::stop_token stop = {});

}  // namespace orvia::updater
