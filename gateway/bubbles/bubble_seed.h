#pragma once

#include "store/database.h"

namespace orvia::gateway::bubbles {

// One approved note from Chiara, waiting for whoever asks first. Runs after the people are seeded.
void seed_bubbles(store::Database& db);

}  // namespace orvia::gateway::bubbles
