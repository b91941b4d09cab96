#pragma once

#include <optional>
#include <string>

#include "agents/agent_store.h"
#include "agents/run_store.h"
#include "http/router.h"

namespace orvia::gateway::agents {

// The run named by the first path parameter when it belongs to the caller (their agent's run,
// or a test they started) and its agent is not archived; otherwise a 404 answer and nothing.
// Callers hold the database lock.
std::optional<RunRow> find_run(http::Call& call);

// The name a run's agent goes by now, for run records.
std::string agent_name(store::Database& db, const std::string& agent_id);

}  // namespace orvia::gateway::agents
