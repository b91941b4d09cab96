/*
 * Stores an app's draft as one row in app_drafts plus its files in app_draft_files. Saving
 * replaces the whole file set, and publishing hands the files to app_store as a new version and
 * then discards the draft. Both run in a transaction, so a failure midway leaves no half-saved
 * state.
 */
#include "apps/draft_store.h"

#include "apps/app_store.h"
#include "artifacts/artifact_address.h"

namespace orvia::gateway::routes::draft_store {

using store::Database;

std::optional<Draft> read(Database& db, const std::string& app_id) {
  auto query = db.prepare(
      "SELECT revision, address_key, updated_by, updated_at FROM app_drafts WHERE app_id = ?");
  if (!query.bind(1, app_id).step()) return std::nullopt;
  return Draft{query.integer(0), query.text(1), query.text(2), query.text(3)};
}

std::vector<AppFile> files(Database& db, const std::string& app_id) {
  auto query = db.prepare(
      "SELECT path, encoding, content FROM app_draft_files WHERE app_id = ? ORDER BY path");
  query.bind(1, app_id);
  std::vector<AppFile> out;
  while (query.step()) out.push_back({query.text(0), query.text(1), query.text(2)});
  return out;
}

std::int64_t write(Database& db, const std::string& app_id, const std::vector<AppFile>& files,
                   const std::string& oid, const std::string& now) {
  return store::in_transaction(db, [&] {
    // A first save inserts revision 1 and later ones add 1, so a third save answers 3. The address
    // key is replaced on each save, not just on the first.
    auto upsert = db.prepare(
        "INSERT INTO app_drafts (app_id, revision, address_key, updated_by, updated_at) "
        "VALUES (?1, 1, ?4, ?2, ?3) ON CONFLICT (app_id) DO UPDATE SET revision = revision + 1, "
        "address_key = ?4, updated_by = ?2, updated_at = ?3 RETURNING revision");
    // The step both runs the upsert and lands on the RETURNING row that is read next.
    upsert.bind(1, app_id).bind(2, oid).bind(3, now).bind(4, artifacts::new_address_key()).step();
    const std::int64_t revision = upsert.integer(0);
    // Old files go first, so a path left out of the new set does not linger and a kept path is not
    // inserted beside its old row.
    db.prepare("DELETE FROM app_draft_files WHERE app_id = ?").bind(1, app_id).run();
    for (const auto& file : files) {
      db.prepare(
            "INSERT INTO app_draft_files (app_id, path, encoding, content) VALUES (?, ?, ?, ?)")
          .bind(1, app_id)
          .bind(2, file.path)
          .bind(3, file.encoding)
          .bind(4, file.content)
          .run();
    }
    return revision;
  });
}

void discard(Database& db, const std::string& app_id) {
  db.prepare("DELETE FROM app_drafts WHERE app_id = ?").bind(1, app_id).run();
}

std::optional<std::int64_t> publish(Database& db, const std::string& app_id, const std::string& oid,
                                    const std::string& now) {
  return store::in_transaction(db, [&]() -> std::optional<std::int64_t> {
    // Tests for the draft itself, because an empty file list could also come from a draft without
    // files.
    if (!read(db, app_id)) return std::nullopt;
    const auto version = app_store::add_version(db, app_id, files(db, app_id), oid, now);
    discard(db, app_id);
    return version;
  });
}

}  // namespace orvia::gateway::routes::draft_store
