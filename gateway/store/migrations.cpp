/*
 * Holds the gateway's SQLite schema as an ordered list of SQL scripts and applies the ones a
 * database still lacks. A script's place in the list gives its version: index 0 takes a new
 * database to version 1, and index 11 takes version 11 to 12. The database itself records the
 * applied versions in schema_version, which is read first and then written along with each script.
 * Later scripts build on earlier ones, so their order matters: version 3 alters chat_turns from
 * version 2, and version 8 copies and then drops chat_skills, also from version 2.
 */
#include "store/migrations.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvia::gateway::store {

namespace {

// Append only: a shipped migration is never edited, a new version is added instead.
constexpr std::array<std::string_view, 12> kMigrations = {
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
    R"sql(
CREATE TABLE chat_threads (
  id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  title TEXT,
  agent_id TEXT,
  approval_mode TEXT,
  purpose TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX chat_threads_by_owner ON chat_threads (owner_oid, created_at);
CREATE TABLE chat_messages (
  id TEXT PRIMARY KEY,
  thread_id TEXT NOT NULL REFERENCES chat_threads(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  role TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (thread_id, position)
);
CREATE TABLE chat_turns (
  id TEXT PRIMARY KEY,
  thread_id TEXT NOT NULL REFERENCES chat_threads(id) ON DELETE CASCADE,
  message_id TEXT NOT NULL,
  status TEXT NOT NULL,
  script TEXT NOT NULL,
  started_at TEXT NOT NULL,
  ended_at TEXT
);
CREATE INDEX chat_turns_by_message ON chat_turns (message_id, started_at);
CREATE TABLE chat_turn_events (
  turn_id TEXT NOT NULL REFERENCES chat_turns(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY (turn_id, seq)
) WITHOUT ROWID;
CREATE TABLE chat_approvals (
  id TEXT PRIMARY KEY,
  thread_id TEXT NOT NULL REFERENCES chat_threads(id) ON DELETE CASCADE,
  turn_id TEXT NOT NULL,
  message_id TEXT NOT NULL,
  tool_call_id TEXT NOT NULL,
  tool_name TEXT NOT NULL,
  reason TEXT,
  ready INTEGER NOT NULL DEFAULT 0,
  approved INTEGER,
  decision_reason TEXT,
  decided_at TEXT
);
CREATE INDEX chat_approvals_by_call ON chat_approvals (thread_id, tool_call_id);
CREATE TABLE chat_interactions (
  interaction_id TEXT PRIMARY KEY,
  thread_id TEXT NOT NULL REFERENCES chat_threads(id) ON DELETE CASCADE,
  turn_id TEXT NOT NULL,
  message_id TEXT NOT NULL,
  call_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  status TEXT NOT NULL,
  input TEXT NOT NULL,
  answer TEXT
);
CREATE INDEX chat_interactions_by_call ON chat_interactions (thread_id, call_id);
CREATE TABLE chat_attachments (
  id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  filename TEXT NOT NULL,
  media_type TEXT NOT NULL,
  content BLOB NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE chat_skills (
  skill_id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  content TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (owner_oid, name)
);
CREATE TABLE chat_tool_permissions (
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  tool_name TEXT NOT NULL,
  effect TEXT NOT NULL,
  expires_at TEXT,
  PRIMARY KEY (owner_oid, tool_name)
);
CREATE TABLE chat_connector_rules (
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  connector TEXT NOT NULL,
  capability TEXT NOT NULL,
  effect TEXT NOT NULL,
  PRIMARY KEY (owner_oid, connector, capability)
);
)sql",
    R"sql(
ALTER TABLE chat_turns ADD COLUMN reserved_seq INTEGER NOT NULL DEFAULT 0;
ALTER TABLE chat_approvals ADD COLUMN lapsed TEXT;
CREATE TABLE chat_tool_runs (
  id INTEGER PRIMARY KEY,
  thread_id TEXT NOT NULL REFERENCES chat_threads(id) ON DELETE CASCADE,
  call_id TEXT NOT NULL,
  tool_name TEXT NOT NULL,
  output TEXT NOT NULL,
  ran_at TEXT NOT NULL
);
CREATE INDEX chat_tool_runs_by_call ON chat_tool_runs (thread_id, call_id);
)sql",
    R"sql(
CREATE TABLE agents (
  id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  status TEXT NOT NULL,
  config TEXT NOT NULL,
  draft TEXT,
  version INTEGER NOT NULL,
  published_revision_id TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX agents_by_owner ON agents (owner_oid, created_at);
CREATE TABLE agent_revisions (
  id TEXT PRIMARY KEY,
  agent_id TEXT NOT NULL REFERENCES agents(id) ON DELETE CASCADE,
  published_version INTEGER,
  behavior_hash TEXT NOT NULL,
  config TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX agent_revisions_by_agent ON agent_revisions (agent_id, published_version);
CREATE TABLE agent_runs (
  id TEXT PRIMARY KEY,
  agent_id TEXT NOT NULL REFERENCES agents(id) ON DELETE CASCADE,
  revision_id TEXT NOT NULL REFERENCES agent_revisions(id),
  started_by_oid TEXT NOT NULL,
  trigger_kind TEXT NOT NULL,
  test_mode TEXT,
  status TEXT NOT NULL,
  ended_reason TEXT,
  inputs TEXT NOT NULL,
  step_count INTEGER NOT NULL DEFAULT 0,
  error TEXT,
  thread_id TEXT,
  approval_id TEXT,
  result TEXT,
  draft_hash TEXT,
  draft_version INTEGER,
  operation_key TEXT,
  request_digest TEXT,
  started_at TEXT NOT NULL,
  finished_at TEXT
);
CREATE INDEX agent_runs_by_agent ON agent_runs (agent_id, started_at);
CREATE UNIQUE INDEX agent_test_operations ON agent_runs (started_by_oid, operation_key)
  WHERE operation_key IS NOT NULL;
CREATE TABLE images (
  id TEXT PRIMARY KEY,
  app_id TEXT NOT NULL,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  preset TEXT NOT NULL,
  description TEXT NOT NULL,
  created_at TEXT NOT NULL
);
)sql",
    R"sql(
ALTER TABLE connections ADD COLUMN connect_verb TEXT;
ALTER TABLE connections ADD COLUMN prerequisite TEXT;
ALTER TABLE connections ADD COLUMN coming_soon INTEGER NOT NULL DEFAULT 0;
ALTER TABLE connections ADD COLUMN has_sign_in INTEGER NOT NULL DEFAULT 0;
CREATE TABLE provider_tokens (
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  provider TEXT NOT NULL,
  sealed TEXT NOT NULL,
  saved_at TEXT NOT NULL,
  PRIMARY KEY (oid, provider)
);
)sql",
    R"sql(
CREATE TABLE apps (
  app_id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  visibility TEXT NOT NULL CHECK (visibility IN ('private', 'shared', 'org')),
  tier TEXT NOT NULL CHECK (tier IN ('artifact', 'mife')),
  is_template INTEGER NOT NULL DEFAULT 0,
  latest_version INTEGER NOT NULL DEFAULT 0,
  version_label TEXT,
  manifest TEXT,
  view_count INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE app_versions (
  app_id TEXT NOT NULL REFERENCES apps(app_id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  author_oid TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (app_id, version)
);
CREATE TABLE app_files (
  app_id TEXT NOT NULL,
  version INTEGER NOT NULL,
  path TEXT NOT NULL,
  encoding TEXT NOT NULL CHECK (encoding IN ('utf8', 'base64')),
  content TEXT NOT NULL,
  PRIMARY KEY (app_id, version, path),
  FOREIGN KEY (app_id, version) REFERENCES app_versions(app_id, version) ON DELETE CASCADE
);
CREATE TABLE app_members (
  app_id TEXT NOT NULL REFERENCES apps(app_id) ON DELETE CASCADE,
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('viewer', 'editor')),
  PRIMARY KEY (app_id, oid)
);
CREATE TABLE app_pins (
  app_id TEXT NOT NULL REFERENCES apps(app_id) ON DELETE CASCADE,
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  pinned_at TEXT NOT NULL,
  PRIMARY KEY (app_id, oid)
);
CREATE TABLE app_signals (
  app_id TEXT NOT NULL REFERENCES apps(app_id) ON DELETE CASCADE,
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('uses', 'not_for_me')),
  recorded_at TEXT NOT NULL,
  PRIMARY KEY (app_id, oid, kind)
);
CREATE TABLE app_reports (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  app_id TEXT NOT NULL REFERENCES apps(app_id) ON DELETE CASCADE,
  reporter_oid TEXT NOT NULL,
  reason TEXT NOT NULL,
  note TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE app_promotions (
  app_id TEXT PRIMARY KEY REFERENCES apps(app_id) ON DELETE CASCADE,
  promoted_by_name TEXT NOT NULL,
  promoted_at TEXT NOT NULL,
  expires_at TEXT NOT NULL
);
CREATE TABLE app_grants (
  app_id TEXT NOT NULL REFERENCES apps(app_id) ON DELETE CASCADE,
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  capability TEXT NOT NULL,
  PRIMARY KEY (app_id, oid, capability)
);
)sql",
    R"sql(
CREATE TABLE flows (
  id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  name TEXT NOT NULL,
  operation_key TEXT NOT NULL,
  draft_version INTEGER NOT NULL,
  definition TEXT NOT NULL,
  layout TEXT NOT NULL,
  trigger TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX flows_by_owner ON flows (owner_oid, created_at);
CREATE UNIQUE INDEX flow_operations ON flows (owner_oid, operation_key);
CREATE TABLE flow_revisions (
  id TEXT PRIMARY KEY,
  flow_id TEXT NOT NULL REFERENCES flows(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  behavior_hash TEXT NOT NULL,
  definition TEXT NOT NULL,
  layout TEXT NOT NULL,
  trigger TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (flow_id, version)
);
CREATE TABLE flow_activations (
  flow_id TEXT PRIMARY KEY REFERENCES flows(id) ON DELETE CASCADE,
  enabled INTEGER NOT NULL,
  revision_id TEXT NOT NULL REFERENCES flow_revisions(id),
  next_run_at TEXT,
  updated_at TEXT NOT NULL
);
CREATE INDEX flow_activations_due ON flow_activations (enabled, next_run_at);
CREATE TABLE flow_runs (
  id TEXT PRIMARY KEY,
  flow_id TEXT NOT NULL REFERENCES flows(id) ON DELETE CASCADE,
  revision_id TEXT NOT NULL REFERENCES flow_revisions(id),
  owner_oid TEXT NOT NULL,
  trigger_kind TEXT NOT NULL,
  operation_key TEXT NOT NULL,
  request_digest TEXT NOT NULL,
  status TEXT NOT NULL,
  inputs TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX flow_run_operations ON flow_runs (owner_oid, operation_key);
CREATE INDEX flow_runs_by_status ON flow_runs (owner_oid, status);
CREATE TABLE flow_run_steps (
  run_id TEXT NOT NULL REFERENCES flow_runs(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  node_id TEXT NOT NULL,
  revision_id TEXT NOT NULL,
  child_run_id TEXT,
  PRIMARY KEY (run_id, position)
);
)sql",
    R"sql(
CREATE TABLE skills (
  skill_id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  content TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  visibility TEXT NOT NULL DEFAULT 'private',
  icon_image_id TEXT,
  source_repo TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX skills_by_owner ON skills (owner_oid);
CREATE INDEX skills_by_name ON skills (lower(name));
CREATE TABLE skill_departments (
  skill_id TEXT NOT NULL REFERENCES skills(skill_id) ON DELETE CASCADE,
  slug TEXT NOT NULL,
  PRIMARY KEY (skill_id, slug)
) WITHOUT ROWID;
CREATE TABLE skill_installs (
  skill_id TEXT NOT NULL REFERENCES skills(skill_id) ON DELETE CASCADE,
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  granted INTEGER NOT NULL DEFAULT 0,
  installed_at TEXT NOT NULL,
  PRIMARY KEY (skill_id, oid)
) WITHOUT ROWID;
CREATE INDEX skill_installs_by_person ON skill_installs (oid);
INSERT INTO skills (skill_id, owner_oid, name, description, content, created_at, updated_at)
  SELECT skill_id, owner_oid, name, description, content, updated_at, updated_at FROM chat_skills;
DROP TABLE chat_skills;
)sql",
    // Memory notes (a person's own with agent_id NULL, or an agent's; a key saves at most one row)
    // and the documents the assistant makes.
    R"sql(
CREATE TABLE chat_memories (
  id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  agent_id TEXT,
  text TEXT NOT NULL,
  proposed_by_model INTEGER NOT NULL,
  source_thread_id TEXT,
  channel_ok INTEGER NOT NULL DEFAULT 0,
  idempotency_key TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX chat_memories_by_owner ON chat_memories (owner_oid, agent_id);
CREATE UNIQUE INDEX chat_memories_personal_key ON chat_memories (owner_oid, idempotency_key)
  WHERE agent_id IS NULL AND idempotency_key IS NOT NULL;
CREATE UNIQUE INDEX chat_memories_agent_key ON chat_memories (agent_id, idempotency_key)
  WHERE agent_id IS NOT NULL AND idempotency_key IS NOT NULL;
CREATE TABLE documents (
  document_id TEXT PRIMARY KEY,
  owner_oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  filename TEXT NOT NULL,
  format TEXT NOT NULL,
  media_type TEXT NOT NULL,
  content BLOB NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX documents_by_owner ON documents (owner_oid, created_at);
)sql",
    R"sql(
CREATE TABLE bubble_notes (
  note_id TEXT PRIMARY KEY,
  author_oid TEXT NOT NULL REFERENCES people (oid) ON DELETE CASCADE,
  body TEXT NOT NULL,
  status TEXT NOT NULL,
  deliver_until TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX bubble_notes_by_author ON bubble_notes (author_oid, created_at);
CREATE TABLE bubble_deliveries (
  delivery_id TEXT PRIMARY KEY,
  note_id TEXT NOT NULL UNIQUE REFERENCES bubble_notes (note_id) ON DELETE CASCADE,
  recipient_oid TEXT NOT NULL REFERENCES people (oid) ON DELETE CASCADE,
  auto_respond INTEGER NOT NULL,
  reserved_at TEXT NOT NULL,
  viewed_at TEXT,
  reaction TEXT,
  reacted_at TEXT
);
CREATE INDEX bubble_deliveries_by_recipient ON bubble_deliveries (recipient_oid, viewed_at);
CREATE TABLE bubble_user_state (
  oid TEXT PRIMARY KEY REFERENCES people (oid) ON DELETE CASCADE,
  ambient_shown_at TEXT,
  auto_respond INTEGER NOT NULL DEFAULT 1
);
)sql",
    R"sql(
CREATE TABLE app_drafts (
  app_id TEXT PRIMARY KEY REFERENCES apps(app_id) ON DELETE CASCADE,
  revision INTEGER NOT NULL,
  address_key TEXT NOT NULL,
  updated_by TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE app_draft_files (
  app_id TEXT NOT NULL REFERENCES app_drafts(app_id) ON DELETE CASCADE,
  path TEXT NOT NULL,
  encoding TEXT NOT NULL CHECK (encoding IN ('utf8', 'base64')),
  content TEXT NOT NULL,
  PRIMARY KEY (app_id, path)
);
CREATE TABLE app_access_requests (
  app_id TEXT NOT NULL REFERENCES apps(app_id) ON DELETE CASCADE,
  oid TEXT NOT NULL REFERENCES people(oid) ON DELETE CASCADE,
  requested_at TEXT NOT NULL,
  PRIMARY KEY (app_id, oid)
);
CREATE TABLE app_broken_reports (
  app_id TEXT PRIMARY KEY REFERENCES apps(app_id) ON DELETE CASCADE,
  broken_since TEXT,
  file TEXT,
  line INTEGER,
  message TEXT
);
)sql",
    // Each version's own random address key (versions saved before this get 128 random bits as
    // hex, still URL-safe); an empty key is never served.
    R"sql(
ALTER TABLE app_versions ADD COLUMN address_key TEXT NOT NULL DEFAULT '';
UPDATE app_versions SET address_key = lower(hex(randomblob(16)));
)sql",
};

// Returns the highest migration recorded in this database, or 0 for a new one. It creates the
// bookkeeping table when that is absent, so it can write as well as read, and it takes no lock
// itself: migrate already holds it.
int current_version(Database& db) {
  // This table stands outside kMigrations because it has to exist before the first script can be
  // recorded. The statement runs on every call of migrate, and IF NOT EXISTS makes it do nothing
  // once the table is there. It must come before the query below, since SQLite cannot prepare a
  // SELECT on a table that does not exist.
  db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  // Each applied migration adds a row, so a database at version 3 holds 1, 2 and 3, and the
  // maximum is the current version. MAX over no rows gives NULL, which COALESCE turns into 0, and
  // 0 makes the loop in migrate start with the first script.
  auto query = db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  // An aggregate without GROUP BY yields exactly one row even when the table is empty, so the
  // returned bool carries no news here. The step is still needed, because a column can only be
  // read while the statement stands on a row.
  query.step();
  // The narrowing from 64 bits loses nothing for the values migrate writes, which are consecutive
  // and no larger than the number of scripts. An int also suits the comparisons and the return
  // type in migrate.
  return static_cast<int>(query.integer(0));
}

}  // namespace

// Returns the version the database ends at, or a message when it cannot be migrated. Calling it
// again on an up-to-date database changes nothing, and it never goes down: a database at version
// 10 with `up_to` 7 stays at 10, and 10 is returned. When a script is added, the size written in
// the type of kMigrations must rise with it. Too many entries do not compile, but a size raised
// without an entry leaves an empty script at the end that still counts as a version.
std::expected<int, std::string> migrate(Database& db, std::optional<int> up_to) {
  // Held from reading the version to the last commit. All threads share one connection, and a
  // SQLite transaction belongs to the connection, so a statement from another thread would
  // otherwise land inside a half-done migration. The mutex is recursive, so a caller that already
  // holds the lock can call this too.
  auto guard = db.lock();
  try {
    // Inside the try block because creating or reading the version table can raise StoreError as
    // well, and that must also come back as an error value. From here on `version` has two
    // meanings at once: the number of migrations done and the index of the next script to run.
    int version = current_version(db);
    // With 12 scripts, a recorded 13 is refused while 12 passes and leaves nothing to do. Without
    // this check the loop would simply not run, and 13 would be returned as a success although the
    // scripts here say nothing about that schema. The cast keeps the comparison between signed
    // numbers.
    if (version > static_cast<int>(kMigrations.size())) {
      // Leaves before any script has run, so the tables and data of the newer schema stay as they
      // are.
      return std::unexpected("database schema version " + std::to_string(version) +
                             " is newer than this gateway");
    }
    // The version to stop at, capped by the number of scripts so the loop cannot index past the
    // array. No `up_to` gives 12, 20 also gives 12, and 7 stops just before the script that moves
    // chat_skills into skills, so old rows can be added first and a second call can then move
    // them. With 0 only the version table is created. Both arguments are cast because std::min
    // needs a single type.
    const int last = std::min(up_to.value_or(static_cast<int>(kMigrations.size())),
                              static_cast<int>(kMigrations.size()));
    // Starts from the stored version rather than 0, because the scripts use plain CREATE TABLE and
    // would fail on tables that exist. A database at 9 runs indexes 9, 10 and 11 and ends at 12.
    // `version` goes up only after the commit, so it never counts a script that was rolled back.
    for (; version < last; ++version) {
      in_transaction(db, [&] {
        // Run through exec because a script holds many statements, while a prepared statement
        // covers just one. Order inside a script counts too: version 8 fills skills from
        // chat_skills before dropping it. The old table has no creation time, so updated_at is
        // used for both dates, and the moved skills take the defaults, version 1 and private. A
        // NOT NULL column added to an existing table needs a default in SQLite, which is why
        // reserved_seq has DEFAULT 0.
        db.exec(kMigrations[static_cast<std::size_t>(version)]);
        // Index 0 is recorded as version 1, hence the plus one; recording the bare index would
        // make the next start repeat this script. The row is added, not updated, which is why
        // current_version asks for the maximum. The borrowed statement lives only to the end of
        // this line, so it is reset before COMMIT.
        db.prepare("INSERT INTO schema_version (version) VALUES (?)").bind(1, version + 1).run();
      });
    }
    // Equals `last` when at least one script ran. Otherwise it is the version that was already
    // stored, which can be higher than `up_to`.
    return version;
  } catch (const StoreError& error) {
    // By now in_transaction has rolled back the failing script, but the ones before it stay
    // committed. If the script for version 6 fails on a new database, versions 1 to 5 remain and
    // the next call resumes with version 6. Other exceptions, such as a failed allocation, are not
    // caught here and reach the caller.
    return std::unexpected(std::string("migration failed: ") + error.what());
  }
}

}  // namespace orvia::gateway::store
