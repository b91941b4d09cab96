#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "schedules/daily_cron.h"

namespace orvia::gateway::schedules {

using TimePoint = std::chrono::system_clock::time_point;

// Whether the system's time-zone database knows this IANA zone name.
bool is_known_zone(std::string_view zone);

// The first instant strictly after `after` at which the zone's wall clock shows `time`. A wall time
// skipped by a daylight-saving change runs as far past the change as it was past the gap's start;
// one that occurs twice runs at its first occurrence only. Fails for an unknown zone.
std::expected<TimePoint, std::string> next_daily_run(DailyTime time, std::string_view zone,
                                                     TimePoint after);

}  // namespace orvia::gateway::schedules
