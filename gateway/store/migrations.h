#pragma once

#include <expected>
#include <string>

#include "store/database.h"

namespace orvia::gateway::store {

// Brings the schema up to the newest version, one transaction per migration.
std::expected<int, std::string> migrate(Database& db);

}  // namespace orvia::gateway::store
