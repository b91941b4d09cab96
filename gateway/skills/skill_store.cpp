/*
 * Reads and writes skills, their departments and their installs in SQLite. Reads that return whole
 * skills share kSelect, which joins the caller's own install, so the same skill can come back with
 * different installed and granted values for different people. The writers do not check who is
 * calling, whether a name is free or whether a text follows the rules; callers must do that first,
 * with visible_skill() and name_in_use() for the first two. Writers that change an existing skill
 * also move its updated_at.
 */
#include "skills/skill_store.h"

namespace orvia::gateway::skills {

namespace {

// Columns of a skill as the caller (bound first) sees it.
constexpr std::string_view kSelect = R"sql(
SELECT s.skill_id, s.owner_oid, COALESCE(p.display_name, ''), s.name, s.description, s.content,
       s.version, s.visibility, s.icon_image_id, s.source_repo, s.updated_at,
       mine.skill_id IS NOT NULL, COALESCE(mine.granted, 0),
       (SELECT COUNT(*) FROM skill_installs i WHERE i.skill_id = s.skill_id)
FROM skills s
LEFT JOIN people p ON p.oid = s.owner_oid
LEFT JOIN skill_installs mine ON mine.skill_id = s.skill_id AND mine.oid = ?1
)sql";

std::vector<std::string> departments_of(store::Database& db, const std::string& id) {
  auto query = db.prepare("SELECT slug FROM skill_departments WHERE skill_id = ? ORDER BY slug");
  query.bind(1, id);
  std::vector<std::string> slugs;
  while (query.step()) slugs.push_back(query.text(0));
  return slugs;
}

// The numbers are column positions in kSelect, counted from 0, so a column added or moved there
// has to be matched here.
std::vector<SkillRow> rows_of(store::Database& db, store::Statement& query) {
  std::vector<SkillRow> rows;
  while (query.step()) {
    rows.push_back({.id = query.text(0),
                    .owner_oid = query.text(1),
                    .owner_name = query.text(2),
                    .name = query.text(3),
                    .description = query.text(4),
                    .content = query.text(5),
                    .version = query.integer(6),
                    .visibility = query.text(7),
                    .icon_image_id = query.optional_text(8),
                    .source_repo = query.optional_text(9),
                    .updated_at = query.text(10),
                    .installed = query.integer(11) != 0,
                    .granted = query.integer(12) != 0,
                    .install_count = query.integer(13),
                    .departments = {}});
  }
  // Departments are one-to-many, and joining them in kSelect would repeat a skill once per slug.
  // They are read here instead, with one more query for each skill.
  for (auto& row : rows) row.departments = departments_of(db, row.id);
  return rows;
}

// The where text is pasted into the SQL, so it must be fixed text from this code, with values
// going in by number: ?1 is the caller and ?2 the id. Only a condition that names ?2 should come
// with an id.
std::vector<SkillRow> select(store::Database& db, const std::string& oid, std::string_view where,
                             const std::string& id = {}) {
  auto query = db.prepare(std::string(kSelect) + std::string(where));
  query.bind(1, oid);
  if (!id.empty()) query.bind(2, id);
  return rows_of(db, query);
}

void touch(store::Database& db, const std::string& id, const std::string& now) {
  db.prepare("UPDATE skills SET updated_at = ? WHERE skill_id = ?").bind(1, now).bind(2, id).run();
}

}  // namespace

// A private skill is found by its owner or by someone who has it installed. A hidden skill and a
// missing one both give nullopt, so the caller cannot tell them apart, which is how a route can
// answer 404 for both.
std::optional<SkillRow> visible_skill(store::Database& db, const std::string& oid,
                                      const std::string& id) {
  auto rows = select(db, oid,
                     "WHERE s.skill_id = ?2 AND (s.owner_oid = ?1 OR s.visibility != 'private' OR "
                     "mine.skill_id IS NOT NULL)",
                     id);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// The catalog alone adds nothing here: an org skill shows up once it is installed. skill_id
// settles the order of equal names.
std::vector<SkillRow> own_and_installed(store::Database& db, const std::string& oid) {
  return select(db, oid,
                "WHERE s.owner_oid = ?1 OR mine.skill_id IS NOT NULL ORDER BY s.name, s.skill_id");
}

// The oid does not filter the list; it only fills in the installed and granted values for that
// person.
std::vector<SkillRow> catalog(store::Database& db, const std::string& oid) {
  return select(db, oid, "WHERE s.visibility != 'private' ORDER BY s.name, s.skill_id");
}

// A name is held by any skill that is not private and by the caller's own private ones. Chiara's
// private "mine" therefore does not stop Ben from using "mine", while the catalog's
// "cycle-count-variance" stops "CYCLE-COUNT-VARIANCE" for everyone. except_id leaves out the skill
// being changed, which would otherwise clash with itself.
bool name_in_use(store::Database& db, const std::string& oid, const std::string& name,
                 const std::string& except_id) {
  // Names are ASCII by the name rules, so SQLite's ASCII lower() is the whole case rule.
  return db
      .prepare(
          "SELECT 1 FROM skills WHERE lower(name) = lower(?) AND skill_id != ? AND "
          "(visibility != 'private' OR owner_oid = ?)")
      .bind(1, name)
      .bind(2, except_id)
      .bind(3, oid)
      .step();
}

// Uses the same owned-or-installed condition as own_and_installed(), so a name works exactly when
// the skill is in that list. Unlike name_in_use(), it compares the name without lower().
bool usable_skill_named(store::Database& db, const std::string& oid, const std::string& name) {
  return db
      .prepare(
          "SELECT 1 FROM skills s LEFT JOIN skill_installs i ON i.skill_id = s.skill_id AND "
          "i.oid = ?1 WHERE s.name = ?2 AND (s.owner_oid = ?1 OR i.skill_id IS NOT NULL)")
      .bind(1, oid)
      .bind(2, name)
      .step();
}

// The version is the literal 1 in the SQL and takes no placeholder, so visibility is parameter 6
// although it is the seventh column.
void insert_skill(store::Database& db, const NewSkill& skill) {
  db.prepare(
        "INSERT INTO skills (skill_id, owner_oid, name, description, content, version, "
        "visibility, source_repo, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?)")
      .bind(1, skill.id)
      .bind(2, skill.owner_oid)
      .bind(3, skill.name)
      .bind(4, skill.description)
      .bind(5, skill.content)
      .bind(6, skill.visibility)
      .bind(7, skill.source_repo)
      .bind(8, skill.now)
      .bind(9, skill.now)
      .run();
}

// Raises the version on each call without comparing the texts, so the caller must skip it when the
// content is unchanged. Name and description are copies of what the content says and have to be
// written together with it.
void update_content(store::Database& db, const std::string& id, const std::string& name,
                    const std::string& description, const std::string& content,
                    const std::string& now) {
  db.prepare(
        "UPDATE skills SET name = ?, description = ?, content = ?, version = version + 1, "
        "updated_at = ? WHERE skill_id = ?")
      .bind(1, name)
      .bind(2, description)
      .bind(3, content)
      .bind(4, now)
      .bind(5, id)
      .run();
}

// Replaces the whole set, so an empty list clears it. OR IGNORE lets a repeated slug pass: sales,
// finance, sales is stored as two rows and read back as finance, sales.
void set_departments(store::Database& db, const std::string& id,
                     const std::vector<std::string>& departments, const std::string& now) {
  db.prepare("DELETE FROM skill_departments WHERE skill_id = ?").bind(1, id).run();
  for (const auto& slug : departments) {
    db.prepare("INSERT OR IGNORE INTO skill_departments (skill_id, slug) VALUES (?, ?)")
        .bind(1, id)
        .bind(2, slug)
        .run();
  }
  touch(db, id, now);
}

// Moves updated_at but not the version, which only update_content() raises.
void set_icon(store::Database& db, const std::string& id,
              const std::optional<std::string>& image_id, const std::string& now) {
  db.prepare("UPDATE skills SET icon_image_id = ? WHERE skill_id = ?")
      .bind(1, image_id)
      .bind(2, id)
      .run();
  touch(db, id, now);
}

void set_visibility(store::Database& db, const std::string& id, const std::string& visibility,
                    const std::string& now) {
  db.prepare("UPDATE skills SET visibility = ? WHERE skill_id = ?")
      .bind(1, visibility)
      .bind(2, id)
      .run();
  // An install makes a skill visible even when it is private, so the installs must go, granted
  // ones included, or those people would keep it. Publishing again starts from no installs.
  if (visibility == "private") {
    db.prepare("DELETE FROM skill_installs WHERE skill_id = ?").bind(1, id).run();
  }
  touch(db, id, now);
}

// Lists and lookups here all start from the skills table, so the skill is gone from them at once,
// also for people who had installed it.
void delete_skill(store::Database& db, const std::string& id) {
  db.prepare("DELETE FROM skills WHERE skill_id = ?").bind(1, id).run();
}

// An existing install is left as it is, with its granted flag and date. A person who installs a
// skill already granted to them therefore cannot turn it into one that uninstall() would remove.
void install(store::Database& db, const std::string& id, const std::string& oid, bool granted,
             const std::string& now) {
  db.prepare(
        "INSERT INTO skill_installs (skill_id, oid, granted, installed_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (skill_id, oid) DO NOTHING")
      .bind(1, id)
      .bind(2, oid)
      .bind(3, granted)
      .bind(4, now)
      .run();
}

// Deletes nothing for a granted install or a missing one, and does not report it; a caller that
// must refuse has to look at granted first.
void uninstall(store::Database& db, const std::string& id, const std::string& oid) {
  db.prepare("DELETE FROM skill_installs WHERE skill_id = ? AND oid = ? AND granted = 0")
      .bind(1, id)
      .bind(2, oid)
      .run();
}

}  // namespace orvia::gateway::skills
