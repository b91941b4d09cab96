#pragma once

#include <nlohmann/json.hpp>

#include "store/database.h"

namespace orvia::gateway::store {

// Fills an empty database with the people, announcements and connections of the dev gateway.
void seed_if_empty(Database& db);

// Deletes everything but the signing key and seeds again.
void reset_and_seed(Database& db);

// `count` messages of a long conversation (UI message JSON), alternating user and assistant: the
// assistant answers in Markdown of a few hundred characters and every fourth answer starts with a
// completed search tool call. Deterministic, so long-thread runs compare like with like.
nlohmann::ordered_json sample_chat_messages(int count);

}  // namespace orvia::gateway::store
