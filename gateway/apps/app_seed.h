#pragma once

#include "store/database.h"

namespace orvia::gateway::apps {

// The catalog of a fresh database: the six platform apps and artifact apps in every state the
// catalog shows (private, shared, everyone, templates, promoted, pinned, signalled, partly
// approved). Runs after the people are seeded.
void seed_apps(store::Database& db);

}  // namespace orvia::gateway::apps
