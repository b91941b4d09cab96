#include "store/migrations.h"

#include <array>
#include <string_view>

namespace orvia::gateway::store {

namespace {

// Append only: a shipped migration is never edited, a new version is added instead.
constexpr std::array<std::string_view, 1> kMigrations = {
    R"sql(
CREATE TABLE settings (
  name TEXT PRIMARY KEY,
  value BLOB NOT NULL
);
CREATE TABLE people (
  oid TEXT PRIMARY KEY,
  display_name TEXT NOT NULL,
  given_name TEXT NOT NULL,
  email TEXT NOT NULL,
  department TEXT NOT NULL,
  job_title TEXT NOT NULL,
  org TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  studio_admin INTEGER NOT NULL DEFAULT 0,
  photo_color TEXT NOT NULL
);
CREATE TABLE login_codes (
  code_digest TEXT PRIMARY KEY,
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE engagement (
  oid TEXT PRIMARY KEY REFERENCES people(oid) ON DELETE CASCADE,
  ranking_suppressed INTEGER NOT NULL,
  rank INTEGER,
  percentile REAL,
  current_streak_days INTEGER NOT NULL,
  longest_streak_days INTEGER NOT NULL,
  active_days_this_month INTEGER NOT NULL,
  distinct_connectors INTEGER NOT NULL,
  trophy_month TEXT,
  trophy_name TEXT
);
CREATE TABLE announcements (
  announcement_id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  category TEXT NOT NULL,
  source TEXT NOT NULL,
  link_url TEXT,
  pinned INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL,
  created_by_oid TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  published_at TEXT,
  expires_at TEXT
);
CREATE TABLE connections (
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  name TEXT NOT NULL,
  label TEXT NOT NULL,
  status TEXT NOT NULL,
  status_text TEXT NOT NULL,
  description TEXT NOT NULL,
  section TEXT NOT NULL,
  can_disconnect INTEGER NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (oid, name)
);
CREATE TABLE notes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  oid TEXT NOT NULL,
  text TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE counters (
  oid TEXT NOT NULL,
  name TEXT NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY (oid, name)
);
CREATE TABLE app_actions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  app_id TEXT NOT NULL,
  oid TEXT NOT NULL,
  action TEXT NOT NULL,
  recorded_at TEXT NOT NULL
);
CREATE TABLE app_data (
  app_id TEXT NOT NULL,
  collection TEXT NOT NULL,
  key TEXT NOT NULL,
  owner_oid TEXT NOT NULL,
  scope TEXT NOT NULL CHECK (scope IN ('private', 'shared')),
  written_by_oid TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (app_id, collection, key, owner_oid)
);
CREATE TABLE telemetry_tokens (
  token_digest TEXT PRIMARY KEY,
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  issued_at TEXT NOT NULL
);
CREATE TABLE telemetry_enrollments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  oid TEXT NOT NULL,
  state TEXT NOT NULL,
  report TEXT NOT NULL,
  received_at TEXT NOT NULL
);
CREATE TABLE telemetry_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  oid TEXT NOT NULL,
  session_id TEXT NOT NULL,
  record TEXT NOT NULL,
  received_at TEXT NOT NULL
);
)sql",
};

int current_version(Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  auto query = db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  query.step();
  return static_cast<int>(query.integer(0));
}

}  // namespace

std::expected<int, std::string> migrate(Database& db) {
  auto guard = db.lock();
  try {
    int version = current_version(db);
    if (version > static_cast<int>(kMigrations.size())) {
      return std::unexpected("database schema version " + std::to_string(version) +
                             " is newer than this gateway");
    }
    for (; version < static_cast<int>(kMigrations.size()); ++version) {
      in_transaction(db, [&] {
        db.exec(kMigrations[static_cast<std::size_t>(version)]);
        db.prepare("INSERT INTO schema_version (version) VALUES (?)").bind(1, version + 1).run();
      });
    }
    return version;
  } catch (const StoreError& error) {
    return std::unexpected(std::string("migration failed: ") + error.what());
  }
}

}  // namespace orvia::gateway::store
