/*
 * Reads and writes the notes in chat_memories for one scope, either a person's own or an agent's.
 * Lookups, changes and deletes take their WHERE clause from condition() and its value from
 * bound(), so the two must branch alike; rows come back through kSelect and row_json, which share
 * one column order. The functions take no lock and apply no row limit themselves; count_memories
 * gives a caller the number to check.
 */
#include "chat/memory/memory_store.h"

#include "auth/secrets.h"

namespace orvia::gateway::chat {

namespace {

using Json = nlohmann::ordered_json;

// row_json reads these columns by position, so a change here needs the same change there. The LEFT
// JOIN keeps a note whose owner has no people row, with a null name. The text ends in WHERE, so a
// condition has to follow.
constexpr std::string_view kSelect =
    "SELECT m.id, m.text, m.proposed_by_model, m.source_thread_id, m.channel_ok, p.display_name, "
    "m.created_at, m.updated_at FROM chat_memories m LEFT JOIN people p ON p.oid = m.owner_oid "
    "WHERE ";

// The scope's condition, with one placeholder for the value `bound` gives.
std::string condition(const MemoryScope& scope) {
  // Notes saved for an agent carry the saver's owner_oid too. Without the IS NULL part they would
  // turn up among that person's own notes.
  return scope.agent_id ? "m.agent_id = ?" : "m.owner_oid = ? AND m.agent_id IS NULL";
}

// Gives a reference into `scope`, which therefore has to outlive its use.
const std::string& bound(const MemoryScope& scope) {
  return scope.agent_id ? *scope.agent_id : scope.owner_oid;
}

Json row_json(const store::Statement& row) {
  return {{"id", row.text(0)},
          {"text", row.text(1)},
          {"proposedByModel", row.integer(2) != 0},
          {"sourceThreadId", row.is_null(3) ? Json(nullptr) : Json(row.text(3))},
          {"channelOk", row.integer(4) != 0},
          {"createdByName", row.is_null(5) ? Json(nullptr) : Json(row.text(5))},
          {"createdAt", row.text(6)},
          {"updatedAt", row.text(7)}};
}

// The scope is part of the lookup, so an id from another scope gives nothing, just like an unknown
// one.
std::optional<Json> memory_by_id(store::Database& db, const MemoryScope& scope,
                                 std::string_view id) {
  auto query = db.prepare(std::string(kSelect) + condition(scope) + " AND m.id = ?");
  query.bind(1, bound(scope)).bind(2, id);
  if (!query.step()) return std::nullopt;
  return row_json(query);
}

}  // namespace

Json list_memories(store::Database& db, const MemoryScope& scope) {
  auto query =
      db.prepare(std::string(kSelect) + condition(scope) + " ORDER BY m.created_at, m.rowid");
  query.bind(1, bound(scope));
  Json rows = Json::array();
  while (query.step()) rows.push_back(row_json(query));
  return rows;
}

std::int64_t count_memories(store::Database& db, const MemoryScope& scope) {
  auto query = db.prepare("SELECT COUNT(*) FROM chat_memories m WHERE " + condition(scope));
  // COUNT(*) gives one row even when nothing matches, so the result of step() needs no check.
  query.bind(1, bound(scope)).step();
  return query.integer(0);
}

std::optional<Json> memory_by_key(store::Database& db, const NewMemory& memory) {
  if (!memory.idempotency_key) return std::nullopt;
  // Matches scope and key alone. The row found may hold a different text, which the caller has to
  // compare.
  auto query =
      db.prepare(std::string(kSelect) + condition(memory.scope) + " AND m.idempotency_key = ?");
  query.bind(1, bound(memory.scope)).bind(2, *memory.idempotency_key);
  if (!query.step()) return std::nullopt;
  return row_json(query);
}

Json insert_memory(store::Database& db, const NewMemory& memory, std::string_view now) {
  // Nine values fill ten columns because channel_ok is a literal 0; `now` is bound twice, so both
  // times start equal.
  const std::string id = auth::random_uuid();
  db.prepare(
        "INSERT INTO chat_memories (id, owner_oid, agent_id, text, proposed_by_model, "
        "source_thread_id, channel_ok, idempotency_key, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)")
      .bind(1, id)
      .bind(2, memory.scope.owner_oid)
      .bind(3, memory.scope.agent_id)
      .bind(4, memory.text)
      .bind(5, memory.proposed_by_model)
      .bind(6, memory.source_thread_id)
      .bind(7, memory.idempotency_key)
      .bind(8, now)
      .bind(9, now)
      .run();
  // Read back to pick up the display name from the join. The row was just written with this scope
  // and id, so the lookup finds it.
  return *memory_by_id(db, memory.scope, id);
}

std::optional<Json> update_memory_text(store::Database& db, const MemoryScope& scope,
                                       std::string_view id, std::string_view text,
                                       std::string_view now) {
  auto update = db.prepare("UPDATE chat_memories AS m SET text = ?, updated_at = ? WHERE " +
                           condition(scope) + " AND m.id = ?");
  // The scope's placeholder comes third, after the two SET values and before the id.
  update.bind(1, text).bind(2, now).bind(3, bound(scope)).bind(4, id).run();
  // SQLite counts matched rows, not altered ones, so saving the same text again still returns the
  // row.
  if (db.changes() == 0) return std::nullopt;
  return memory_by_id(db, scope, id);
}

bool delete_memory(store::Database& db, const MemoryScope& scope, std::string_view id) {
  db.prepare("DELETE FROM chat_memories AS m WHERE " + condition(scope) + " AND m.id = ?")
      .bind(1, bound(scope))
      .bind(2, id)
      .run();
  // Has to follow the delete directly, as another write in between would replace the count.
  return db.changes() > 0;
}

}  // namespace orvia::gateway::chat
