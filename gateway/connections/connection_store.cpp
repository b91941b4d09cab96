#include "connections/connection_store.h"

namespace orvia::gateway::connections {

namespace {

constexpr std::string_view kColumns =
    "SELECT name, label, status, status_text, description, section, can_disconnect, "
    "connect_verb, prerequisite, coming_soon, has_sign_in FROM connections ";

ConnectionRow read_row(const store::Statement& row) {
  return {row.text(0),          row.text(1),         row.text(2),         row.text(3),
          row.text(4),          row.text(5),         row.integer(6) != 0, row.optional_text(7),
          row.optional_text(8), row.integer(9) != 0, row.integer(10) != 0};
}

}  // namespace

std::vector<ConnectionRow> list_connections(store::Database& db, const std::string& oid) {
  auto query = db.prepare(std::string(kColumns) + "WHERE oid = ? ORDER BY position");
  query.bind(1, oid);
  std::vector<ConnectionRow> rows;
  while (query.step()) rows.push_back(read_row(query));
  return rows;
}

std::optional<ConnectionRow> find_connection(store::Database& db, const std::string& oid,
                                             std::string_view name) {
  auto query = db.prepare(std::string(kColumns) + "WHERE oid = ? AND name = ?");
  if (!query.bind(1, oid).bind(2, name).step()) return std::nullopt;
  return read_row(query);
}

void set_status(store::Database& db, const std::string& oid, std::string_view name,
                std::string_view status, std::string_view status_text) {
  db.prepare("UPDATE connections SET status = ?, status_text = ? WHERE oid = ? AND name = ?")
      .bind(1, status)
      .bind(2, status_text)
      .bind(3, oid)
      .bind(4, name)
      .run();
}

void set_status_for_everyone(store::Database& db, std::string_view name, std::string_view status,
                             std::string_view status_text) {
  db.prepare("UPDATE connections SET status = ?, status_text = ? WHERE name = ?")
      .bind(1, status)
      .bind(2, status_text)
      .bind(3, name)
      .run();
}

void save_provider_token(store::Database& db, const std::string& oid, std::string_view provider,
                         const std::string& sealed, const std::string& saved_at) {
  db.prepare(
        "INSERT OR REPLACE INTO provider_tokens (oid, provider, sealed, saved_at) "
        "VALUES (?, ?, ?, ?)")
      .bind(1, oid)
      .bind(2, provider)
      .bind(3, sealed)
      .bind(4, saved_at)
      .run();
}

void forget_provider_token(store::Database& db, const std::string& oid, std::string_view provider) {
  db.prepare("DELETE FROM provider_tokens WHERE oid = ? AND provider = ?")
      .bind(1, oid)
      .bind(2, provider)
      .run();
}

std::optional<std::string> person_name(store::Database& db, const std::string& oid) {
  auto query = db.prepare("SELECT display_name FROM people WHERE oid = ? AND active = 1");
  if (!query.bind(1, oid).step()) return std::nullopt;
  return query.text(0);
}

}  // namespace orvia::gateway::connections
