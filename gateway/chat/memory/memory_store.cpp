#include "chat/memory/memory_store.h"

#include "auth/secrets.h"

namespace orvia::gateway::chat {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kColumns =
    "id, text, proposed_by_model, source_thread_id, channel_ok, created_at, updated_at";

constexpr std::string_view kPersonal = "owner_oid = ? AND agent_id IS NULL";

Json row_json(const store::Statement& row) {
  return {{"id", row.text(0)},
          {"text", row.text(1)},
          {"proposedByModel", row.integer(2) != 0},
          {"sourceThreadId", row.is_null(3) ? Json(nullptr) : Json(row.text(3))},
          {"channelOk", row.integer(4) != 0},
          {"createdAt", row.text(5)},
          {"updatedAt", row.text(6)}};
}

}  // namespace

Json list_memories(store::Database& db, std::string_view owner_oid) {
  auto query = db.prepare("SELECT " + std::string(kColumns) + " FROM chat_memories WHERE " +
                          std::string(kPersonal) + " ORDER BY created_at, rowid");
  query.bind(1, owner_oid);
  Json rows = Json::array();
  while (query.step()) rows.push_back(row_json(query));
  return rows;
}

std::int64_t count_memories(store::Database& db, std::string_view owner_oid) {
  auto query = db.prepare("SELECT COUNT(*) FROM chat_memories WHERE " + std::string(kPersonal));
  query.bind(1, owner_oid).step();
  return query.integer(0);
}

std::optional<Json> memory_by_key(store::Database& db, const NewMemory& memory) {
  if (!memory.idempotency_key) return std::nullopt;
  auto query = db.prepare("SELECT " + std::string(kColumns) + " FROM chat_memories WHERE " +
                          std::string(kPersonal) + " AND idempotency_key = ?");
  query.bind(1, memory.owner_oid).bind(2, *memory.idempotency_key);
  if (!query.step()) return std::nullopt;
  return row_json(query);
}

Json insert_memory(store::Database& db, const NewMemory& memory, std::string_view now) {
  const std::string id = auth::random_uuid();
  db.prepare(
        "INSERT INTO chat_memories (id, owner_oid, agent_id, text, proposed_by_model, "
        "source_thread_id, channel_ok, idempotency_key, created_at, updated_at) "
        "VALUES (?, ?, NULL, ?, ?, ?, 0, ?, ?, ?)")
      .bind(1, id)
      .bind(2, memory.owner_oid)
      .bind(3, memory.text)
      .bind(4, memory.proposed_by_model)
      .bind(5, memory.source_thread_id)
      .bind(6, memory.idempotency_key)
      .bind(7, now)
      .bind(8, now)
      .run();
  return {
      {"id", id},
      {"text", memory.text},
      {"proposedByModel", memory.proposed_by_model},
      {"sourceThreadId", memory.source_thread_id ? Json(*memory.source_thread_id) : Json(nullptr)},
      {"channelOk", false},
      {"createdAt", now},
      {"updatedAt", now}};
}

}  // namespace orvia::gateway::chat
