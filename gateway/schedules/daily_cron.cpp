/*
 * Turns cron text such as "30 7 * * *" into a DailyTime of hour 7 and minute 30, and back. Reading
 * accepts just the spelling that daily_cron() writes, so a cron that was read can be written back
 * unchanged.
 */
#include "schedules/daily_cron.h"

#include <charconv>

namespace orvia::gateway::schedules {

namespace {

// A decimal number from 0 to max written without a sign or a leading zero.
std::optional<int> read_field(std::string_view text, int max) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a minus sign and stops at the first character that does not fit, so "-5"
  // needs the value < 0 test and "5x" the end test.
  if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<DailyTime> read_daily_cron(std::string_view cron) {
  constexpr std::string_view kEveryDay = " * * *";
  if (!cron.ends_with(kEveryDay)) return std::nullopt;
  const auto head = cron.substr(0, cron.size() - kEveryDay.size());
  const auto space = head.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto minute = read_field(head.substr(0, space), 59);
  // All text after the first space counts as the hour, so an extra space or field makes
  // read_field() fail.
  const auto hour = read_field(head.substr(space + 1), 23);
  if (!minute || !hour) return std::nullopt;
  return DailyTime{*hour, *minute};
}

std::string daily_cron(DailyTime time) {
  return std::to_string(time.minute) + " " + std::to_string(time.hour) + " * * *";
}

}  // namespace orvia::gateway::schedules
