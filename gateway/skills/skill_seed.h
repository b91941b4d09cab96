#pragma once

#include "store/database.h"

namespace orvia::gateway::skills {

// A few catalog skills written by Ada, a legacy team skill, and one skill the organisation
// installs for every seeded person. Runs after the people are seeded.
void seed_skills(store::Database& db);

}  // namespace orvia::gateway::skills
