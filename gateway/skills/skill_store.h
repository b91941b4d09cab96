#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvia::gateway::skills {

// One skill as one caller sees it. Callers of every function here hold the database lock.
struct SkillRow {
  std::string id;
  std::string owner_oid;
  std::string owner_name;
  std::string name;
  std::string description;
  std::string content;
  std::int64_t version = 1;
  std::string visibility;  // "private", "org" or "team"
  std::optional<std::string> icon_image_id;
  std::optional<std::string> source_repo;
  std::string updated_at;
  bool installed = false;  // by the caller
  bool granted = false;    // the caller's install was given by the organisation
  std::int64_t install_count = 0;
  std::vector<std::string> departments;  // sorted
};

struct NewSkill {
  std::string id;
  std::string owner_oid;
  std::string name;
  std::string description;
  std::string content;
  std::string visibility = "private";
  std::optional<std::string> source_repo;
  std::string now;
};

// A skill the caller may read: their own, one in the catalog, or one installed for them.
std::optional<SkillRow> visible_skill(store::Database& db, const std::string& oid,
                                      const std::string& id);
// The caller's own skills and the ones installed for them, by name.
std::vector<SkillRow> own_and_installed(store::Database& db, const std::string& oid);
// Every skill in the organisation catalog, by name.
std::vector<SkillRow> catalog(store::Database& db, const std::string& oid);
// Whether another skill than `except_id` of the catalog or of the caller has this name in any case.
bool name_in_use(store::Database& db, const std::string& oid, const std::string& name,
                 const std::string& except_id);
// Whether the caller may pick the skill by name in a chat message (own or installed).
bool usable_skill_named(store::Database& db, const std::string& oid, const std::string& name);

void insert_skill(store::Database& db, const NewSkill& skill);
// Replaces the content and what it says about itself; the version goes up by one.
void update_content(store::Database& db, const std::string& id, const std::string& name,
                    const std::string& description, const std::string& content,
                    const std::string& now);
void set_departments(store::Database& db, const std::string& id,
                     const std::vector<std::string>& departments, const std::string& now);
void set_icon(store::Database& db, const std::string& id,
              const std::optional<std::string>& image_id, const std::string& now);
// Publishing and unpublishing; a skill made private drops out of everyone's installs.
void set_visibility(store::Database& db, const std::string& id, const std::string& visibility,
                    const std::string& now);
void delete_skill(store::Database& db, const std::string& id);
void install(store::Database& db, const std::string& id, const std::string& oid, bool granted,
             const std::string& now);
void uninstall(store::Database& db, const std::string& id, const std::string& oid);

}  // namespace orvia::gateway::skills
