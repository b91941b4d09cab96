/*
 * Records who has asked to be let into an app and reads those requests back, using the
 * app_access_requests table. A request starts with add, shows up in preview for the person who
 * asked and in pending for the app, and goes away with clear, which share_change calls when it
 * adds a member. No function here takes the database lock; share_app, for one, holds it around its
 * call to clear.
 */
#include "apps/access_request_store.h"

namespace orvia::gateway::routes::access_request_store {

using http::Json;
using store::Database;

std::optional<Json> preview(Database& db, const std::string& app_id, const std::string& oid) {
  auto query = db.prepare(
      "SELECT a.name, a.description, p.display_name FROM apps a "
      "LEFT JOIN people p ON p.oid = a.owner_oid WHERE a.app_id = ?");
  if (!query.bind(1, app_id).step()) return std::nullopt;
  Json out = {{"name", query.text(0)}, {"description", query.text(1)}};
  // The LEFT JOIN keeps an app whose owner is missing from people; only ownerName is then left
  // out.
  if (auto owner = query.optional_text(2)) out["ownerName"] = *owner;
  out["requested"] = has_asked(db, app_id, oid);
  return out;
}

void add(Database& db, const std::string& app_id, const std::string& oid, const std::string& now) {
  db.prepare(
        "INSERT OR IGNORE INTO app_access_requests (app_id, oid, requested_at) VALUES (?, ?, ?)")
      .bind(1, app_id)
      .bind(2, oid)
      .bind(3, now)
      .run();
}

bool has_asked(Database& db, const std::string& app_id, const std::string& oid) {
  auto query = db.prepare("SELECT 1 FROM app_access_requests WHERE app_id = ? AND oid = ?");
  return query.bind(1, app_id).bind(2, oid).step();
}

void clear(Database& db, const std::string& app_id, const std::string& oid) {
  db.prepare("DELETE FROM app_access_requests WHERE app_id = ? AND oid = ?")
      .bind(1, app_id)
      .bind(2, oid)
      .run();
}

Json pending(Database& db, const std::string& app_id) {
  // Requests are filtered here, not deleted: one for an app opened to the org drops out of the
  // list, but its row stays and can be listed again if the app goes back to private.
  auto query = db.prepare(
      "SELECT r.oid, p.display_name, r.requested_at FROM app_access_requests r "
      "JOIN apps a ON a.app_id = r.app_id LEFT JOIN people p ON p.oid = r.oid "
      "WHERE r.app_id = ? AND a.visibility <> 'org' AND NOT EXISTS (SELECT 1 FROM app_members m "
      "WHERE m.app_id = r.app_id AND m.oid = r.oid) ORDER BY r.requested_at, r.oid");
  query.bind(1, app_id);
  auto out = Json::array();
  while (query.step()) {
    Json request = {{"oid", query.text(0)}};
    if (auto name = query.optional_text(1)) request["name"] = *name;
    request["requestedAt"] = query.text(2);
    out.push_back(std::move(request));
  }
  return out;
}

}  // namespace orvia::gateway::routes::access_request_store
