#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.h"

namespace orvia::gateway::chat {

// Whose notes a statement reads and writes: a person's own (no agent), or one agent's, whoever
// saved them. `owner_oid` is the person: the notes' owner, or who saves a note of the agent.
struct MemoryScope {
  std::string owner_oid;
  std::optional<std::string> agent_id;
};

struct NewMemory {
  MemoryScope scope;
  std::string text;
  bool proposed_by_model = false;
  std::optional<std::string> source_thread_id;
  std::optional<std::string> idempotency_key;
};

// Rows: {id, text, proposedByModel, sourceThreadId, channelOk, createdByName, createdAt,
// updatedAt}, oldest first.
nlohmann::ordered_json list_memories(store::Database& db, const MemoryScope& scope);
std::int64_t count_memories(store::Database& db, const MemoryScope& scope);
// The row saved earlier in this scope under the memory's idempotency key, if any.
std::optional<nlohmann::ordered_json> memory_by_key(store::Database& db, const NewMemory& memory);
nlohmann::ordered_json insert_memory(store::Database& db, const NewMemory& memory,
                                     std::string_view now);
// The changed row, or nothing when the scope holds no row with that id.
std::optional<nlohmann::ordered_json> update_memory_text(store::Database& db,
                                                         const MemoryScope& scope,
                                                         std::string_view id, std::string_view text,
                                                         std::string_view now);
// False when the scope holds no row with that id.
bool delete_memory(store::Database& db, const MemoryScope& scope, std::string_view id);

}  // namespace orvia::gateway::chat
