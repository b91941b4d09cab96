/*
 * Stores which capabilities each person approved for each app, one row per name, and works out
 * from the app's manifest which names may be approved at all. Adding does not check names, so
 * callers must compare them with the grantable set first. Reading returns the stored rows without
 * looking at the manifest again.
 */
#include "app_access/grant_store.h"

#include <nlohmann/json.hpp>

#include "apps/app_store.h"

namespace orvia::gateway::routes::grant_store {

using store::Database;

std::vector<std::string> grants(Database& db, const std::string& app_id, const std::string& oid) {
  auto query = db.prepare(
      "SELECT capability FROM app_grants WHERE app_id = ? AND oid = ? ORDER BY capability");
  query.bind(1, app_id).bind(2, oid);
  std::vector<std::string> out;
  while (query.step()) out.push_back(query.text(0));
  return out;
}

void add(Database& db, const std::string& app_id, const std::string& oid,
         const std::set<std::string>& capabilities) {
  // One transaction for the batch: if an insert fails, none of the names is kept.
  store::in_transaction(db, [&] {
    for (const auto& capability : capabilities) {
      // Skipping names already held relies on a unique key over app, person and capability.
      db.prepare("INSERT OR IGNORE INTO app_grants (app_id, oid, capability) VALUES (?, ?, ?)")
          .bind(1, app_id)
          .bind(2, oid)
          .bind(3, capability)
          .run();
    }
  });
}

void clear(Database& db, const std::string& app_id, const std::string& oid) {
  db.prepare("DELETE FROM app_grants WHERE app_id = ? AND oid = ?")
      .bind(1, app_id)
      .bind(2, oid)
      .run();
}

std::set<std::string> grantable(Database& db, const std::string& app_id) {
  const auto text = app_store::manifest_text(db, app_id);
  if (!text) return {};
  // Text that cannot be parsed gives a discarded value instead of an exception; that is not an
  // object, so nothing can be approved.
  const auto manifest = nlohmann::json::parse(*text, nullptr, false);
  if (!manifest.is_object()) return {};
  std::set<std::string> out;
  if (const auto tools = manifest.find("tools"); tools != manifest.end() && tools->is_array()) {
    for (const auto& tool : *tools) {
      if (tool.is_string()) out.insert(tool.get<std::string>());
    }
  }
  // Only the JSON value true counts; 1 or "true" does not.
  if (manifest.contains("llm") && manifest["llm"] == true) out.insert("llm:complete");
  if (const auto data = manifest.find("data"); data != manifest.end() && data->is_object() &&
                                               data->contains("admins") &&
                                               (*data)["admins"] == "editors") {
    out.insert("data:editors");
  }
  return out;
}

}  // namespace orvia::gateway::routes::grant_store
