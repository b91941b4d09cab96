#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/app_files.h"
#include "http/responses.h"
#include "store/database.h"

namespace orvia::gateway::routes::app_store {

// Which apps a list holds, always as seen by one caller.
enum class Scope { mine, shared, org, templates, pinned, governance };

std::optional<Scope> scope_named(std::string_view name);

// What the caller may do with an app; none also stands for an app that does not exist, so a
// caller cannot tell the two apart.
enum class Role { none, viewer, editor, owner };

Role role_of(store::Database& db, const std::string& app_id, const std::string& oid);

// App summaries as the caller sees them (their own pin, signals and grants), newest first.
http::Json list(store::Database& db, Scope scope, const std::string& oid);
// One summary, counting the read as a view; nothing when the caller has no access.
std::optional<http::Json> read_counting_view(store::Database& db, const std::string& app_id,
                                             const std::string& oid);
std::optional<http::Json> summary(store::Database& db, const std::string& app_id,
                                  const std::string& oid);
http::Json members(store::Database& db, const std::string& app_id);

struct NewApp {
  std::string owner_oid;
  std::string name;
  std::string description;
  std::optional<std::string> manifest;  // JSON text
  std::vector<AppFile> files;
};

// Stores the app private to its owner with its files as version 1; answers the new id.
std::string create(store::Database& db, const NewApp& app, const std::string& now);
// Saves the files as the app's next version by `author_oid` and answers its number; versions are
// never changed afterwards. The caller holds a transaction.
std::int64_t add_version(store::Database& db, const std::string& app_id,
                         const std::vector<AppFile>& files, const std::string& author_oid,
                         const std::string& now);
// The files of one version of an app, with their contents.
std::vector<AppFile> files(store::Database& db, const std::string& app_id, std::int64_t version);
// The random key of a version's file address; nothing when there is no such version.
std::optional<std::string> address_key(store::Database& db, const std::string& app_id,
                                       std::int64_t version);
std::optional<std::string> manifest_text(store::Database& db, const std::string& app_id);
std::int64_t latest_version(store::Database& db, const std::string& app_id);
bool exists(store::Database& db, const std::string& app_id);
// Whether the app's files are stored here (platform apps live on the CDN).
bool is_artifact(store::Database& db, const std::string& app_id);
http::Json versions(store::Database& db, const std::string& app_id);

void set_visibility(store::Database& db, const std::string& app_id, const std::string& visibility,
                    const std::string& now);
void set_template(store::Database& db, const std::string& app_id, bool on, const std::string& now);
void update_details(store::Database& db, const std::string& app_id,
                    const std::optional<std::string>& name,
                    const std::optional<std::string>& description, const std::string& now);
void remove(store::Database& db, const std::string& app_id);

bool is_active_person(store::Database& db, const std::string& oid);
void add_member(store::Database& db, const std::string& app_id, const std::string& oid,
                const std::string& role);
void remove_member(store::Database& db, const std::string& app_id, const std::string& oid);

void set_pinned(store::Database& db, const std::string& app_id, const std::string& oid, bool on,
                const std::string& now);
// Recording one signal withdraws the other: someone who uses an app is not also done with it.
void record_signal(store::Database& db, const std::string& app_id, const std::string& oid,
                   const std::string& kind, const std::string& now);
void clear_signal(store::Database& db, const std::string& app_id, const std::string& oid,
                  const std::string& kind);
void add_report(store::Database& db, const std::string& app_id, const std::string& oid,
                const std::string& reason, const std::optional<std::string>& note,
                const std::string& now);

}  // namespace orvia::gateway::routes::app_store
