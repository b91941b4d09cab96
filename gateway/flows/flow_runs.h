#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "context.h"
#include "flows/flow_run_store.h"
#include "schedules/next_run.h"

namespace orvia::gateway::agents {
class RunEngine;
}

namespace orvia::gateway::flows {

// How many runs one person may have under way at once; the next start is refused with 429.
inline constexpr std::int64_t kMaxActiveRuns = 3;

struct RunRequest {
  std::string trigger_kind;  // manual or schedule
  std::string operation_key;
  Json inputs;
};

struct RunRefusal {
  int status;
  std::string error;
};

struct StartedRun {
  FlowRunRow run;
  bool created;  // false when the operation key had already started it
};

// Starts a run of the revision, its first step an agent run of that step's pinned revision
// through the agents' executor; a repeated operation key answers the run it started, or refuses
// another request. Callers hold the database lock.
std::expected<StartedRun, RunRefusal> start_flow_run(Context& ctx, agents::RunEngine& engine,
                                                     const FlowRow& flow,
                                                     const FlowRevisionRow& revision,
                                                     const RunRequest& request);

// Moves a run on from what its steps' agent runs did: the next step starts when one succeeds, the
// run fails when one does not, and a cancelling run ends once its current step has. Callers hold
// the database lock.
void advance_flow_run(Context& ctx, agents::RunEngine& engine, FlowRunRow& run);

Json flow_run_json(const FlowRunRow& run);
// The steps as a run read carries them, each with its agent run's status once it started.
Json flow_run_steps_json(Context& ctx, agents::RunEngine& engine, const FlowRunRow& run);

// The scheduler's job: moves every run under way on, and starts the runs whose daily schedule is
// due, each once for its time (the operation key is the flow and the time).
void run_flow_schedules(Context& ctx, agents::RunEngine& engine, schedules::TimePoint now);

}  // namespace orvia::gateway::flows
