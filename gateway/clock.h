#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orvia::gateway {

// Injected so tests can move time forward (token and code expiry).
using Clock = std::function<std::chrono::system_clock::time_point()>;

inline std::int64_t unix_seconds(const Clock& clock) {
  return std::chrono::duration_cast<std::chrono::seconds>(clock().time_since_epoch()).count();
}

// ISO 8601 UTC with milliseconds, e.g. 2026-01-31T09:15:00.000Z.
std::string iso8601(std::chrono::system_clock::time_point when);

}  // namespace orvia::gateway
