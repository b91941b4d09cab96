#pragma once

#include "store/database.h"

namespace orvia::gateway::store {

// Fills an empty database with the people, announcements and connections of the dev gateway.
void seed_if_empty(Database& db);

// Deletes everything but the signing key and seeds again.
void reset_and_seed(Database& db);

// Gives a person the default set of connections (used for seeded and test-added people).
void seed_connections(Database& db, const std::string& oid);

}  // namespace orvia::gateway::store
