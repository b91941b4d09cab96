/*
 * Runs the cron reader and the next-run calculation against a JSON file of cases: "read" for
 * parsing and writing back, "nextRun" for the instant that follows a given time in a zone. A null
 * expected value means that the call must give no result.
 */
#include <date/date.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "clock.h"
#include "schedules/daily_cron.h"
#include "schedules/next_run.h"

namespace orvia::gateway::schedules {
namespace {

// The same case file the front end's tests run.
nlohmann::json shared_cases() {
  // The path starts at this source file's directory, gateway/schedules, and goes up two levels.
  std::ifstream file(std::filesystem::path(__FILE__).parent_path() /
                     "../../tests/cases/cron-next-run.json");
  return nlohmann::json::parse(file);
}

TimePoint parse_utc(const std::string& text) {
  std::istringstream in(text);
  date::sys_time<std::chrono::milliseconds> when;
  in >> date::parse("%FT%TZ", when);
  // An EXPECT, as the ASSERT macros return without a value and cannot be used in a function that
  // returns one.
  EXPECT_FALSE(in.fail()) << text;
  return when;
}

TEST(DailyCron, ReadsOnlyTheDailyFormAndWritesItBack) {
  const auto cases = shared_cases();
  for (const auto& item : cases["read"]) {
    const std::string cron = item["cron"];
    const auto daily = read_daily_cron(cron);
    if (item["daily"].is_null()) {
      EXPECT_FALSE(daily) << cron;
      continue;
    }
    ASSERT_TRUE(daily) << cron;
    EXPECT_EQ(*daily, (DailyTime{item["daily"]["hour"], item["daily"]["minute"]})) << cron;
    EXPECT_EQ(daily_cron(*daily), cron);
  }
}

TEST(NextDailyRun, FollowsTheZoneAcrossDaylightSavingChanges) {
  const auto cases = shared_cases();
  for (const auto& item : cases["nextRun"]) {
    const std::string name = item["name"];
    const auto daily = read_daily_cron(item["cron"].get<std::string>());
    // A cron that is not daily becomes an error here, so a null "next" covers it as well as a
    // failure of next_daily_run().
    const auto next =
        daily ? next_daily_run(*daily, item["timezone"].get<std::string>(), parse_utc(item["now"]))
              : std::unexpected<std::string>("not daily");
    if (item["next"].is_null()) {
      EXPECT_FALSE(next) << name;
      continue;
    }
    ASSERT_TRUE(next) << name << ": " << next.error();
    EXPECT_EQ(iso8601(*next), item["next"].get<std::string>()) << name;
  }
}

}  // namespace
}  // namespace orvia::gateway::schedules
