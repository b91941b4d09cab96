#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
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

struct TransferLimits {
  std::chrono::milliseconds overall_timeout;
  // Longest wait for the next body byte (the first one counts from the start); zero: no limit.
  std::chrono::milliseconds stall_timeout{0};
  // A stop request ends the transfer within about a second.
  std::stop_token stop{};
};

// GETs `url` (after `check_update_url`), following https redirects, and streams a 2xx body to
// the handlers. Any other status, a network failure, a stop request or a limit of `limits` is
// an error.
std::expected<void, std::string> http_get(std::string_view url, const TransferLimits& limits,
                                          const HttpGetHandlers& handlers);

// Convenience for small documents: the whole body as a string.
std::expected<std::string, std::string> http_get_text(std::string_view url,
                                                      const TransferLimits& limits);

}  // namespace orvia::updater
