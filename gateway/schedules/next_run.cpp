#include "schedules/next_run.h"

#include <date/tz.h>

#include <stdexcept>

namespace orvia::gateway::schedules {

namespace {

const date::time_zone* find_zone(std::string_view zone) {
  try {
    return date::locate_zone(zone);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

}  // namespace

bool is_known_zone(std::string_view zone) { return !zone.empty() && find_zone(zone) != nullptr; }

std::expected<TimePoint, std::string> next_daily_run(DailyTime time, std::string_view zone,
                                                     TimePoint after) {
  const auto* tz = zone.empty() ? nullptr : find_zone(zone);
  if (!tz) return std::unexpected("unknown time zone: " + std::string(zone));
  const auto today = date::floor<date::days>(tz->to_local(after));
  // A skipped wall time can land before `after` on its own day; two more days always hold a run.
  for (int day = 0; day < 3; ++day) {
    const auto wall =
        today + date::days{day} + std::chrono::hours{time.hour} + std::chrono::minutes{time.minute};
    // The offset in force before any change at this wall time: the first occurrence of a
    // repeated time, and the gap's length past the change for a skipped one.
    const auto info = tz->get_info(wall);
    const TimePoint run{(wall - info.first.offset).time_since_epoch()};
    if (run > after) return run;
  }
  return std::unexpected("no run within three days");
}

}  // namespace orvia::gateway::schedules
