#pragma once

#include <string>

#include "store/database.h"

namespace orvia::gateway::connections {

// Gives a person the default set of provider connections, one of each state a tile can show
// (used for seeded and test-added people).
void seed_connections(store::Database& db, const std::string& oid);

}  // namespace orvia::gateway::connections
