#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvia::updater {

// Update traffic goes over https; plain http is accepted only to a loopback host, which is
// how the local profile serves its feed.
std::expected<void, std::string> check_update_url(std::string_view url);

struct HttpGetHandlers {
  // Called once, before the first chunk, with the announced body length when there is one.
  std::function<void(std::optional<std::uint64_t> content_length)> on_start;
  // Called per received chunk; returning false aborts the transfer.
  std::function<bool(std::string_view chunk)> on_chunk;
};

// GETs `url` (after `check_update_url`), following https redirects, and streams a 2xx body to
// the handlers. Any other status, a network failure or `overall_timeout` is an error.
std::expected<void, std::string> http_get(std::string_view url,
                                          std::chrono::milliseconds overall_timeout,
                                          const HttpGetHandlers& handlers);

// Convenience for small documents: the whole body as a string.
std::expected<std::string, std::string> http_get_text(std::string_view url,
                                                      std::chrono::milliseconds overall_timeout);

}  // namespace orvia::updater
