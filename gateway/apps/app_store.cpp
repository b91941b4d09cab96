/*
 * Reads and writes the app tables through prepared SQL and turns rows into the JSON that callers
 * send out. Summaries share one SELECT and one row converter; the lists add a condition per scope,
 * while a single summary adds the read condition. Saving starts in create, which inserts an app at
 * version 0 and lets add_version raise it to 1 and store the files, all in one transaction. The
 * functions that change an existing app check no role themselves, so a caller asks role_of first.
 * Times arrive as text from the caller, so nothing here reads a clock.
 */
#include "apps/app_store.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "artifacts/artifact_address.h"
#include "auth/secrets.h"

namespace orvia::gateway::routes::app_store {

namespace {

using http::Json;
using store::Database;
using store::Statement;

// ?1 is always the caller's oid.
constexpr std::string_view kSummarySelect = R"sql(
SELECT a.app_id, a.name, a.description, a.owner_oid, a.visibility, a.tier, a.latest_version,
       a.version_label, a.updated_at, a.created_at, a.view_count, a.manifest, a.is_template,
       (SELECT COUNT(*) FROM app_signals s WHERE s.app_id = a.app_id AND s.kind = 'uses'),
       EXISTS (SELECT 1 FROM app_signals s
               WHERE s.app_id = a.app_id AND s.oid = ?1 AND s.kind = 'uses'),
       EXISTS (SELECT 1 FROM app_signals s
               WHERE s.app_id = a.app_id AND s.oid = ?1 AND s.kind = 'not_for_me'),
       EXISTS (SELECT 1 FROM app_pins p WHERE p.app_id = a.app_id AND p.oid = ?1),
       (SELECT COUNT(*) FROM app_grants g WHERE g.app_id = a.app_id AND g.oid = ?1),
       (SELECT COUNT(DISTINCT g.oid) FROM app_grants g WHERE g.app_id = a.app_id),
       pr.promoted_by_name, pr.promoted_at, pr.expires_at
FROM apps a LEFT JOIN app_promotions pr ON pr.app_id = a.app_id
)sql";

// Grants reading on the same three grounds as role_of: owner, org visibility or a member row.
// Change both together, or an app could be listed that role_of refuses. The outer parentheses keep
// the ORs together when this follows an AND.
constexpr std::string_view kCanRead =
    "(a.owner_oid = ?1 OR a.visibility = 'org' OR EXISTS (SELECT 1 FROM app_members m "
    "WHERE m.app_id = a.app_id AND m.oid = ?1))";

// The condition refers to the alias a and the parameter ?1 of kSummarySelect, so it makes sense
// only behind that query.
struct ScopeRule {
  std::string_view name;
  Scope scope;
  std::string_view where;
};

// Needs one row per Scope value, because list looks a scope up without handling a miss. Mine,
// shared and org already imply read access. Templates and pinned do not: a pin can outlive the
// access, so these two end in "AND " and are incomplete SQL until list_sql adds kCanRead.
// Governance matches every app and applies no read condition.
const std::array<ScopeRule, 6>& scope_rules() {
  static const std::array<ScopeRule, 6> rules = {{
      {"mine", Scope::mine, "a.owner_oid = ?1 AND a.tier = 'artifact'"},
      {"shared", Scope::shared,
       "a.owner_oid <> ?1 AND EXISTS (SELECT 1 FROM app_members m WHERE m.app_id = a.app_id AND "
       "m.oid = ?1)"},
      {"org", Scope::org, "a.visibility = 'org'"},
      {"templates", Scope::templates, "a.is_template = 1 AND a.owner_oid <> ?1 AND "},
      {"pinned", Scope::pinned,
       "EXISTS (SELECT 1 FROM app_pins p WHERE p.app_id = a.app_id AND p.oid = ?1) AND "},
      {"governance", Scope::governance, "1"},
  }};
  return rules;
}

// For example, templates becomes "a.is_template = 1 AND a.owner_oid <> ?1 AND (a.owner_oid = ?1 OR
// ...)", which leaves other people's templates that the caller can read. The trailing space is
// part of the marker.
std::string list_sql(const ScopeRule& rule) {
  std::string where(rule.where);
  // Rules that end in AND narrow the apps the caller can read.
  if (where.ends_with("AND ")) where += kCanRead;
  // The app_id settles ties, so apps updated at the same moment keep a fixed order between calls.
  return std::string(kSummarySelect) + "WHERE " + where + " ORDER BY a.updated_at DESC, a.app_id";
}

// Columns are read by position, so these indexes must move together with the select list of
// kSummarySelect: 0 is app_id and 21 is expires_at.
Json summary_json(const Statement& row, bool governance) {
  Json app = {
      {"appId", row.text(0)},
      {"name", row.text(1)},
      {"description", row.text(2)},
      {"ownerOid", row.text(3)},
      {"visibility", row.text(4)},
      {"tier", row.text(5)},
      {"latestVersion", row.integer(6)},
  };
  if (auto label = row.optional_text(7)) app["versionLabel"] = *label;
  app["updatedAt"] = row.text(8);
  app["createdAt"] = row.text(9);
  app["viewCount"] = row.integer(10);
  // The column holds JSON text. Parsing it nests the manifest as an object instead of a quoted
  // string, so writers must store valid JSON. An app without a manifest has no such key.
  if (auto manifest = row.optional_text(11)) app["manifest"] = Json::parse(*manifest);
  app["isTemplate"] = row.integer(12) != 0;
  app["usesCount"] = row.integer(13);
  app["youSignalled"] = row.integer(14) != 0;
  app["notForMe"] = row.integer(15) != 0;
  app["pinned"] = row.integer(16) != 0;
  app["grantedTools"] = row.integer(17);
  // How many people hold grants is shown in the governance list alone; other summaries leave the
  // key out.
  if (governance) app["granteeCount"] = row.integer(18);
  // The LEFT JOIN yields nulls for an app without a promotion, and the promoter's name stands for
  // the whole row here.
  if (!row.is_null(19)) {
    app["promotion"] = {{"promotedByName", row.text(19)},
                        {"promotedAt", row.text(20)},
                        {"expiresAt", row.text(21)}};
  }
  return app;
}

}  // namespace

// Governance is answered like an unknown name, so a name taken from a request cannot select the
// list of all apps. Code that wants it must pass Scope::governance itself.
std::optional<Scope> scope_named(std::string_view name) {
  for (const auto& rule : scope_rules()) {
    if (rule.name == name && rule.scope != Scope::governance) return rule.scope;
  }
  return std::nullopt;
}

// Tests the strongest claim first, so an owner who also has a member row stays owner, and an
// editor of an org-visible app stays editor.
Role role_of(Database& db, const std::string& app_id, const std::string& oid) {
  auto query = db.prepare(
      "SELECT a.owner_oid = ?1, a.visibility, (SELECT role FROM app_members m "
      "WHERE m.app_id = a.app_id AND m.oid = ?1) FROM apps a WHERE a.app_id = ?2");
  if (!query.bind(1, oid).bind(2, app_id).step()) return Role::none;
  if (query.integer(0) != 0) return Role::owner;
  const auto member = query.optional_text(2);
  if (member == "editor") return Role::editor;
  // Any member role other than "editor" counts as viewer. Without a member row, org visibility
  // still gives viewer, while a private app gives none.
  if (member || query.text(1) == "org") return Role::viewer;
  return Role::none;
}

Json list(Database& db, Scope scope, const std::string& oid) {
  // The dereference relies on scope_rules having a row for each Scope value; a new scope needs its
  // rule added at the same time.
  const auto& rule = *std::find_if(scope_rules().begin(), scope_rules().end(),
                                   [&](const ScopeRule& r) { return r.scope == scope; });
  auto query = db.prepare(list_sql(rule));
  query.bind(1, oid);
  auto apps = Json::array();
  while (query.step()) apps.push_back(summary_json(query, scope == Scope::governance));
  return apps;
}

// Gives nothing both for an unknown app and for one the caller cannot read. It leaves the view
// count alone.
std::optional<Json> summary(Database& db, const std::string& app_id, const std::string& oid) {
  auto query =
      db.prepare(std::string(kSummarySelect) + "WHERE a.app_id = ?2 AND " + std::string(kCanRead));
  if (!query.bind(1, oid).bind(2, app_id).step()) return std::nullopt;
  return summary_json(query, false);
}

std::optional<Json> read_counting_view(Database& db, const std::string& app_id,
                                       const std::string& oid) {
  // The role is checked before the update so that a refused read is not counted. The summary is
  // read after it, so the answer includes this view: a stored count of 4 comes back as 5.
  if (role_of(db, app_id, oid) == Role::none) return std::nullopt;
  db.prepare("UPDATE apps SET view_count = view_count + 1 WHERE app_id = ?").bind(1, app_id).run();
  return summary(db, app_id, oid);
}

// The left join keeps members who have no row in people; they appear without a name and, since
// SQLite sorts nulls first, at the top. The owner is listed only if they also have a member row.
Json members(Database& db, const std::string& app_id) {
  auto query = db.prepare(
      "SELECT m.oid, m.role, p.display_name FROM app_members m LEFT JOIN people p ON p.oid = m.oid "
      "WHERE m.app_id = ? ORDER BY p.display_name, m.oid");
  query.bind(1, app_id);
  auto out = Json::array();
  while (query.step()) {
    Json member = {{"oid", query.text(0)}, {"role", query.text(1)}, {"principalType", "user"}};
    if (auto name = query.optional_text(2)) member["name"] = *name;
    out.push_back(std::move(member));
  }
  return out;
}

std::string create(Database& db, const NewApp& app, const std::string& now) {
  const std::string app_id = auth::random_uuid();
  // One transaction covers the app row and its first version, so the row's starting latest_version
  // of 0 is not left behind without files. The add_version call turns that 0 into 1.
  store::in_transaction(db, [&] {
    db.prepare(
          "INSERT INTO apps (app_id, owner_oid, name, description, visibility, tier, "
          "latest_version, manifest, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, 'private', 'artifact', 0, ?, ?, ?)")
        .bind(1, app_id)
        .bind(2, app.owner_oid)
        .bind(3, app.name)
        .bind(4, app.description)
        .bind(5, app.manifest)
        .bind(6, now)
        .bind(7, now)
        .run();
    add_version(db, app_id, app.files, app.owner_oid, now);
  });
  return app_id;
}

std::int64_t add_version(Database& db, const std::string& app_id, const std::vector<AppFile>& files,
                         const std::string& author_oid, const std::string& now) {
  // Raising the number and reading it back in one statement means that two saves cannot take the
  // same version. With latest_version at 3, this stores and returns 4.
  auto bump = db.prepare(
      "UPDATE apps SET latest_version = latest_version + 1, updated_at = ? WHERE app_id = ? "
      "RETURNING latest_version");
  // The step runs the update and lands on the returned row. The app must exist, since the version
  // is read from that row.
  bump.bind(1, now).bind(2, app_id).step();
  const std::int64_t version = bump.integer(0);
  // Each version gets a new address key, so knowing the key of one version does not give the key
  // of the next.
  db.prepare(
        "INSERT INTO app_versions (app_id, version, author_oid, created_at, address_key) "
        "VALUES (?, ?, ?, ?, ?)")
      .bind(1, app_id)
      .bind(2, version)
      .bind(3, author_oid)
      .bind(4, now)
      .bind(5, artifacts::new_address_key())
      .run();
  // A version stores its complete set of files, not the changes since the last one, because
  // files() reads the rows of exactly one version.
  for (const auto& file : files) {
    db.prepare(
          "INSERT INTO app_files (app_id, version, path, encoding, content) "
          "VALUES (?, ?, ?, ?, ?)")
        .bind(1, app_id)
        .bind(2, version)
        .bind(3, file.path)
        .bind(4, file.encoding)
        .bind(5, file.content)
        .run();
  }
  return version;
}

// An empty result means either an unknown version or one without files; callers that must tell
// them apart check the version number first.
std::vector<AppFile> files(Database& db, const std::string& app_id, std::int64_t version) {
  auto query = db.prepare(
      "SELECT path, encoding, content FROM app_files WHERE app_id = ? AND version = ? "
      "ORDER BY path");
  query.bind(1, app_id).bind(2, version);
  std::vector<AppFile> out;
  while (query.step()) out.push_back({query.text(0), query.text(1), query.text(2)});
  return out;
}

std::optional<std::string> address_key(Database& db, const std::string& app_id,
                                       std::int64_t version) {
  auto query = db.prepare("SELECT address_key FROM app_versions WHERE app_id = ? AND version = ?");
  if (!query.bind(1, app_id).bind(2, version).step()) return std::nullopt;
  return query.text(0);
}

// Returns the stored text unparsed. Nothing comes back both for a missing app and for an app
// without a manifest.
std::optional<std::string> manifest_text(Database& db, const std::string& app_id) {
  auto query = db.prepare("SELECT manifest FROM apps WHERE app_id = ?");
  if (!query.bind(1, app_id).step()) return std::nullopt;
  return query.optional_text(0);
}

// Zero means no saved version, and also a missing app. Real versions start at 1.
std::int64_t latest_version(Database& db, const std::string& app_id) {
  auto query = db.prepare("SELECT latest_version FROM apps WHERE app_id = ?");
  return query.bind(1, app_id).step() ? query.integer(0) : 0;
}

bool exists(Database& db, const std::string& app_id) {
  auto query = db.prepare("SELECT 1 FROM apps WHERE app_id = ?");
  return query.bind(1, app_id).step();
}

// False for a missing app as well as for another tier, so establish that the app exists before
// reading false as "platform app".
bool is_artifact(Database& db, const std::string& app_id) {
  auto query = db.prepare("SELECT 1 FROM apps WHERE app_id = ? AND tier = 'artifact'");
  return query.bind(1, app_id).step();
}

Json versions(Database& db, const std::string& app_id) {
  auto query = db.prepare(
      "SELECT v.version, v.author_oid, p.display_name, v.created_at FROM app_versions v "
      "LEFT JOIN people p ON p.oid = v.author_oid WHERE v.app_id = ? ORDER BY v.version DESC");
  query.bind(1, app_id);
  auto out = Json::array();
  while (query.step()) {
    // Both keys carry the same author_oid column; the display name is added when the author has
    // one in people.
    Json version = {{"version", query.integer(0)},
                    {"createdByOid", query.text(1)},
                    {"authorOid", query.text(1)}};
    if (auto name = query.optional_text(2)) version["authorName"] = *name;
    version["createdAt"] = query.text(3);
    out.push_back(std::move(version));
  }
  return out;
}

// Takes effect on the next role_of call: going from org to private leaves people without a member
// row with no role. Member rows and pins are untouched.
void set_visibility(Database& db, const std::string& app_id, const std::string& visibility,
                    const std::string& now) {
  db.prepare("UPDATE apps SET visibility = ?, updated_at = ? WHERE app_id = ?")
      .bind(1, visibility)
      .bind(2, now)
      .bind(3, app_id)
      .run();
}

// The flag puts the app among the templates but gives nobody read access, as that list still
// applies kCanRead.
void set_template(Database& db, const std::string& app_id, bool on, const std::string& now) {
  db.prepare("UPDATE apps SET is_template = ?, updated_at = ? WHERE app_id = ?")
      .bind(1, on)
      .bind(2, now)
      .bind(3, app_id)
      .run();
}

void update_details(Database& db, const std::string& app_id, const std::optional<std::string>& name,
                    const std::optional<std::string>& description, const std::string& now) {
  // A missing value binds as null and COALESCE keeps the stored text, whereas an empty string is a
  // value and replaces it. The update time moves even when both are missing.
  db.prepare(
        "UPDATE apps SET name = COALESCE(?, name), description = COALESCE(?, description), "
        "updated_at = ? WHERE app_id = ?")
      .bind(1, name)
      .bind(2, description)
      .bind(3, now)
      .bind(4, app_id)
      .run();
}

// Names the apps row alone; what becomes of its versions, members and pins is up to the schema. An
// unknown id changes nothing.
void remove(Database& db, const std::string& app_id) {
  db.prepare("DELETE FROM apps WHERE app_id = ?").bind(1, app_id).run();
}

bool is_active_person(Database& db, const std::string& oid) {
  auto query = db.prepare("SELECT 1 FROM people WHERE oid = ? AND active = 1");
  return query.bind(1, oid).step();
}

// Adding someone again changes their role in place: a viewer added as editor still has one row.
// This relies on app_id and oid being unique together.
void add_member(Database& db, const std::string& app_id, const std::string& oid,
                const std::string& role) {
  db.prepare(
        "INSERT INTO app_members (app_id, oid, role) VALUES (?, ?, ?) "
        "ON CONFLICT (app_id, oid) DO UPDATE SET role = excluded.role")
      .bind(1, app_id)
      .bind(2, oid)
      .bind(3, role)
      .run();
}

// The person can still be a viewer afterwards if the app is visible to the org.
void remove_member(Database& db, const std::string& app_id, const std::string& oid) {
  db.prepare("DELETE FROM app_members WHERE app_id = ? AND oid = ?")
      .bind(1, app_id)
      .bind(2, oid)
      .run();
}

void set_pinned(Database& db, const std::string& app_id, const std::string& oid, bool on,
                const std::string& now) {
  if (on) {
    // Pinning again is ignored, so the first pinned_at stays.
    db.prepare("INSERT OR IGNORE INTO app_pins (app_id, oid, pinned_at) VALUES (?, ?, ?)")
        .bind(1, app_id)
        .bind(2, oid)
        .bind(3, now)
        .run();
  } else {
    db.prepare("DELETE FROM app_pins WHERE app_id = ? AND oid = ?")
        .bind(1, app_id)
        .bind(2, oid)
        .run();
  }
}

void record_signal(Database& db, const std::string& app_id, const std::string& oid,
                   const std::string& kind, const std::string& now) {
  // The delete and insert share a transaction, so the change of mind is one step. Going from
  // 'uses' to 'not_for_me' lowers usesCount by one and sets notForMe. Repeating the same kind
  // deletes nothing and keeps the first recorded_at.
  store::in_transaction(db, [&] {
    db.prepare("DELETE FROM app_signals WHERE app_id = ? AND oid = ? AND kind <> ?")
        .bind(1, app_id)
        .bind(2, oid)
        .bind(3, kind)
        .run();
    db.prepare(
          "INSERT OR IGNORE INTO app_signals (app_id, oid, kind, recorded_at) VALUES (?, ?, ?, ?)")
        .bind(1, app_id)
        .bind(2, oid)
        .bind(3, kind)
        .bind(4, now)
        .run();
  });
}

// Removes just the named kind; clearing 'uses' does nothing for someone whose signal is
// 'not_for_me'.
void clear_signal(Database& db, const std::string& app_id, const std::string& oid,
                  const std::string& kind) {
  db.prepare("DELETE FROM app_signals WHERE app_id = ? AND oid = ? AND kind = ?")
      .bind(1, app_id)
      .bind(2, oid)
      .bind(3, kind)
      .run();
}

// A plain insert, so a report does not replace an earlier one the way a signal does. A missing
// note is stored as null.
void add_report(Database& db, const std::string& app_id, const std::string& oid,
                const std::string& reason, const std::optional<std::string>& note,
                const std::string& now) {
  db.prepare(
        "INSERT INTO app_reports (app_id, reporter_oid, reason, note, created_at) "
        "VALUES (?, ?, ?, ?, ?)")
      .bind(1, app_id)
      .bind(2, oid)
      .bind(3, reason)
      .bind(4, note)
      .bind(5, now)
      .run();
}

}  // namespace orvia::gateway::routes::app_store
