#pragma once

#include <expected>
#include <string>

#include "agents/agent_store.h"

namespace orvia::gateway::agents {

struct PublishRefusal {
  int status;
  std::string error;
  std::string code;
};

// Folds the draft into the record, clears it, bumps the version, sets the status to published
// (a suspended agent resumes) and writes the next immutable revision. Callers hold the lock.
std::expected<void, PublishRefusal> publish(store::Database& db, AgentRow& agent,
                                            const std::string& now);

}  // namespace orvia::gateway::agents
