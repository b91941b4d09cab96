/*
 * Decides whether a published revision's schedule can be enabled and works out when it next runs.
 * Both functions read the trigger as stored JSON and treat a missing or mistyped cron or timezone
 * as an ordinary outcome: an issue from the first, nullopt from the second.
 */
#include "flows/flow_activation.h"

#include "clock.h"
#include "schedules/daily_cron.h"

namespace orvia::gateway::flows {

std::vector<Issue> schedule_issues(const FlowRevisionRow& revision) {
  const auto& trigger = revision.trigger;
  const auto unsupported = [](std::string field, std::string message) {
    return Issue{"unsupported_execution", std::move(field), std::move(message), std::nullopt};
  };
  // Without a schedule the remaining checks have nothing to look at, so this issue is answered
  // alone. From here on issues are collected, so a bad cron and an unknown zone are reported
  // together.
  if (!trigger.is_object() || trigger.value("kind", "") != "schedule") {
    return {unsupported("trigger.kind", "This published version has no saved schedule.")};
  }
  std::vector<Issue> issues;
  const auto cron = trigger.value("cron", Json());
  if (!cron.is_string() || !schedules::read_daily_cron(cron.get<std::string>())) {
    issues.push_back(unsupported("trigger.cron", "Only daily schedules can be enabled."));
  }
  const auto zone = trigger.value("timezone", Json());
  if (!zone.is_string() || !schedules::is_known_zone(zone.get<std::string>())) {
    issues.push_back(unsupported("trigger.timezone", "The schedule's time zone is unknown."));
  }
  const auto inputs = read_fields(
      revision.definition.is_object() ? revision.definition.value("inputSchema", Json()) : Json(),
      kMaxFlowInputs);
  if (!inputs) {
    issues.push_back(
        unsupported("definition.inputSchema", "The automation inputs could not be read."));
    // The values cannot be judged against inputs that could not be read, so the check ends with
    // what was found so far.
    return issues;
  }
  for (auto& issue :
       input_value_issues(*inputs, trigger.value("inputs", Json()), "trigger.inputs")) {
    // Keeps the field and message but replaces the code, so callers see one code for whatever
    // blocks a schedule.
    issues.push_back(unsupported(std::move(issue.field), std::move(issue.message)));
  }
  return issues;
}

std::optional<std::string> next_run_at(const Json& trigger, schedules::TimePoint after) {
  if (!trigger.is_object() || !trigger.value("cron", Json()).is_string() ||
      !trigger.value("timezone", Json()).is_string()) {
    return std::nullopt;
  }
  const auto daily = schedules::read_daily_cron(trigger["cron"].get<std::string>());
  if (!daily) return std::nullopt;
  const auto next =
      schedules::next_daily_run(*daily, trigger["timezone"].get<std::string>(), after);
  if (!next) return std::nullopt;
  return iso8601(*next);
}

}  // namespace orvia::gateway::flows
