#pragma once

#include <expected>
#include <optional>
#include <string>

#include "store/database.h"

namespace orvia::gateway::store {

// Brings the schema up to the newest version (or only up to `up_to`, as tests of a data move build
// the older database), one transaction per migration.
std::expected<int, std::string> migrate(Database& db, std::optional<int> up_to = std::nullopt);

}  // namespace orvia::gateway::store
