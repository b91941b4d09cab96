#pragma once

#include "store/database.h"

namespace orvia::gateway::agents {

// Gives the administrator and a member the same few agents each, so a fresh database shows a
// live gallery: published, draft only, published with a renaming draft, paused, and one with a
// typed input schema. Runs inside the seeding transaction.
void seed_agents(store::Database& db);

}  // namespace orvia::gateway::agents
