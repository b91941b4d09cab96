#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flows/flow_store.h"
#include "flows/flow_validation.h"
#include "schedules/next_run.h"

namespace orvia::gateway::flows {

// Why this revision's schedule cannot be enabled (empty when it can): it must be a daily time in a
// known zone with values that fill the automation's inputs. Each issue has code
// "unsupported_execution".
std::vector<Issue> schedule_issues(const FlowRevisionRow& revision);

// When a daily schedule next runs after `after`, as ISO 8601 UTC; nullopt for any other trigger.
std::optional<std::string> next_run_at(const Json& trigger, schedules::TimePoint after);

}  // namespace orvia::gateway::flows
