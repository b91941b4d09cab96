/*
 * Formats a time as UTC text, flooring so that the millisecond part stays within 0 to 999 even
 * before 1970.
 */
#include "clock.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace orvia::gateway {

std::string iso8601(std::chrono::system_clock::time_point when) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(when);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(ms);
  return fmt::format("{:%FT%T}.{:03}Z", seconds, (ms - seconds).count());
}

}  // namespace orvia::gateway
