#pragma once

#include <chrono>
#include <string>

#include "agents/run_store.h"
#include "store/database.h"

namespace orvia::gateway::agents {

// The scripted executor: a run calls the tools of its revision one step at a time. A tool that
// runs without asking (by the owner's tool permissions and the revision's approval mode, as chat
// turns decide) is one step; the first that must ask pauses the run as needs_attention behind a
// tool approval in a chat thread of its own. Callers hold the database lock.

enum class StepOutcome {
  again,    // schedule the next step
  stopped,  // paused, ended, or no longer running
};

StepOutcome step_run(store::Database& db, RunRow& run, std::chrono::system_clock::time_point now);

// A paused run whose approval was decided in its thread goes on (approved: that call was its
// step) or fails (rejected). True when the run changed.
bool settle_decided_approval(store::Database& db, RunRow& run, const std::string& now);

}  // namespace orvia::gateway::agents
