#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.h"

namespace orvia::gateway::chat {

// A note of a person's own memory. The table also holds agents' notes (keyed by agent_id), which
// these personal statements never read or write.
struct NewMemory {
  std::string owner_oid;
  std::string text;
  bool proposed_by_model = false;
  std::optional<std::string> source_thread_id;
  std::optional<std::string> idempotency_key;
};

nlohmann::ordered_json list_memories(store::Database& db, std::string_view owner_oid);
std::int64_t count_memories(store::Database& db, std::string_view owner_oid);
// The row the person saved earlier under this idempotency key, if any.
std::optional<nlohmann::ordered_json> memory_by_key(store::Database& db, const NewMemory& memory);
nlohmann::ordered_json insert_memory(store::Database& db, const NewMemory& memory,
                                     std::string_view now);

}  // namespace orvia::gateway::chat
