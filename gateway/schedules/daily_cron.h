#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvia::gateway::schedules {

// A time of day as a schedule keeps it: "<minute> <hour> * * *".
struct DailyTime {
  int hour = 0;
  int minute = 0;
  bool operator==(const DailyTime&) const = default;
};

// The daily time a cron stands for, or nullopt for any other cron (which is then kept as it is).
// Only the one form the schedule editor writes is read, so a daily time and its text map one to
// one.
std::optional<DailyTime> read_daily_cron(std::string_view cron);
std::string daily_cron(DailyTime time);

}  // namespace orvia::gateway::schedules
