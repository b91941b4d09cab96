/*
 * Serves the /chat/skills routes, through which signed-in callers list, read, write, install and
 * publish skills. A handler that needs a body reads it first, then takes the database lock and
 * keeps it until it returns, so that its checks, its write and the row it sends back belong
 * together. readable(), owned() and the checked_ functions write the error answer themselves and
 * return nothing, after which the handler just returns. add_skill_routes() ties the handlers to
 * their paths.
 */
#include <algorithm>
#include <regex>

#include "agents/departments.h"
#include "auth/secrets.h"
#include "clock.h"
#include "feature_routes.h"
#include "http/router.h"
#include "skills/skill_file.h"
#include "skills/skill_rules.h"
#include "skills/skill_store.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;
using skills::SkillRow;

// The group makes the id a parameter of the path, which readable() takes from params[0].
constexpr std::string_view kId =
    "([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})";
// For image ids, which arrive in a body and not in the path; regex_match requires the whole string
// to fit.
const std::regex kUuid{std::string(kId)};

Json nullable(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// The result depends on the caller: owned compares the owner with them, and installed is false for
// the owner whatever the row says.
Json skill_json(const SkillRow& row, const std::string& caller) {
  const bool owned = row.owner_oid == caller;
  return {{"skillId", row.id},
          {"name", row.name},
          {"description", row.description},
          {"content", row.content},
          {"version", row.version},
          {"updatedAt", row.updated_at},
          {"visibility", row.visibility},
          {"owned", owned},
          {"installed", !owned && row.installed},
          {"uninstallable", !row.granted},
          {"installCount", row.install_count},
          {"departments", row.departments},
          {"iconImageId", nullable(row.icon_image_id)},
          {"ownerName", row.owner_name},
          {"sourceRepo", nullable(row.source_repo)}};
}

void send_skills(Call& call, const std::vector<SkillRow>& rows) {
  Json skills = Json::array();
  for (const auto& row : rows) skills.push_back(skill_json(row, call.me().oid));
  http::send_json(call.res, 200, Json{{"skills", std::move(skills)}});
}

// The id must be of a skill that the caller can see, as the row is used without a test. The
// handlers pass one they have just created or found to be the caller's own, with the database
// still locked.
void send_skill(Call& call, int status, const std::string& id) {
  const auto row = skills::visible_skill(call.ctx.db, call.me().oid, id);
  http::send_json(call.res, status, Json{{"skill", skill_json(*row, call.me().oid)}});
}

void send_no_content(Call& call) {
  // A 204 answer carries no body.
  call.res.status = 204;
  call.res.body.clear();
}

// The skill of the path that the caller may read, or a 404 answer and nothing.
std::optional<SkillRow> readable(Call& call) {
  // When nothing is returned the answer is already written, so the handler must return without
  // sending another.
  auto row = skills::visible_skill(call.ctx.db, call.me().oid, call.params[0]);
  if (!row) http::send_error(call.res, 404, "skill not found");
  return row;
}

// The caller's own skill of the path, or a 404 (unseen) or 403 (someone else's) answer.
std::optional<SkillRow> owned(Call& call) {
  // readable() comes first, so the 403 is given only for a skill that the caller can see; a hidden
  // one gives the same 404 as one that does not exist.
  auto row = readable(call);
  if (row && row->owner_oid != call.me().oid) {
    http::send_error(call.res, 403, "only the owner can change this skill");
    return std::nullopt;
  }
  return row;
}

struct Content {
  std::string text;
  skills::SkillFile file;
};

// Checks a SKILL.md text as a skill's content; answers 400 or 409 and gives nothing when it fails.
// A taken name is reported first, also in another case, as that is what the writer must change.
std::optional<Content> checked_content(Call& call, const Json& value,
                                       const std::string& except_id) {
  // The type is tested first, as get_ref throws on a value that is not a string. The limit counts
  // bytes, not characters, and the message spells out the figure, so the two must change together.
  if (!value.is_string() || value.get_ref<const std::string&>().size() > skills::kMaxContentBytes) {
    http::send_error(call.res, 400, "content must be a string of at most 100000 bytes");
    return std::nullopt;
  }
  // SkillFile holds its own strings, so the temporary text it was read from may go.
  Content content{value.get<std::string>(), skills::read_skill_file(value.get<std::string>())};
  // except_id is the skill being changed, so update() can keep a name that the skill itself
  // already has.
  if (skills::name_in_use(call.ctx.db, call.me().oid, content.file.name, except_id)) {
    http::send_json(call.res, 409,
                    Json{{"error", "another skill is already called " + content.file.name},
                         {"code", "name_taken"}});
    return std::nullopt;
  }
  auto problem = skills::name_problem(content.file.name);
  if (!problem) problem = skills::description_problem(content.file.description);
  if (problem) {
    http::send_error(call.res, 400, *problem);
    return std::nullopt;
  }
  return content;
}

// Known department slugs (the ones agents are filed under too), sorted and without repeats;
// answers 400 and gives nothing otherwise.
std::optional<std::vector<std::string>> checked_departments(Call& call, const Json& value) {
  std::vector<std::string> slugs;
  // An empty list passes, as all_of holds for no elements; a value that is not a list fails before
  // any element is looked at.
  const bool known =
      value.is_array() && std::ranges::all_of(value, [](const Json& slug) {
        return slug.is_string() && agents::is_department(slug.get_ref<const std::string&>());
      });
  if (!known) {
    http::send_error(call.res, 400, "departments must be a list of known department slugs");
    return std::nullopt;
  }
  for (const auto& slug : value) slugs.push_back(slug.get<std::string>());
  // unique only drops equal neighbours, so the sort must come first: b, a, b becomes a, b, b and
  // then a, b.
  std::ranges::sort(slugs);
  slugs.erase(std::ranges::unique(slugs).begin(), slugs.end());
  return slugs;
}

// Stored times follow the configured clock, not a direct read of the system's.
std::string now(Call& call) { return iso8601(call.ctx.config.clock()); }

void list_own(Call& call) {
  auto guard = call.ctx.db.lock();
  send_skills(call, skills::own_and_installed(call.ctx.db, call.me().oid));
}

void list_catalog(Call& call) {
  auto guard = call.ctx.db.lock();
  send_skills(call, skills::catalog(call.ctx.db, call.me().oid));
}

// Takes no lock, as agents::departments() is not given the database.
void list_departments(Call& call) {
  Json list = Json::array();
  for (const auto& d : agents::departments())
    list.push_back({{"slug", d.slug}, {"label", d.label}});
  http::send_json(call.res, 200, Json{{"departments", std::move(list)}});
}

void create(Call& call) {
  const auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // A missing content reads as null, which checked_content() refuses with 400 because it is not a
  // string.
  const auto content = checked_content(call, body->value("content", Json()), "");
  if (!content) return;
  // The field is optional here; without it the new skill gets an empty list.
  std::vector<std::string> departments;
  if (body->contains("departments")) {
    auto checked = checked_departments(call, body->at("departments"));
    if (!checked) return;
    departments = std::move(*checked);
  }
  const std::string id = auth::random_uuid();
  // Taken once, so the skill and its departments carry the same time.
  const std::string at = now(call);
  // One transaction, so that a failure while setting the departments does not leave a skill
  // without them.
  store::in_transaction(db, [&] {
    skills::insert_skill(db, {.id = id,
                              .owner_oid = call.me().oid,
                              .name = content->file.name,
                              .description = content->file.description,
                              .content = content->text,
                              .visibility = "private",
                              .source_repo = std::nullopt,
                              .now = at});
    skills::set_departments(db, id, departments, at);
  });
  send_skill(call, 201, id);
}

void read(Call& call) {
  auto guard = call.ctx.db.lock();
  if (const auto row = readable(call)) {
    http::send_json(call.res, 200, Json{{"skill", skill_json(*row, call.me().oid)}});
  }
}

// Changes only the fields that are sent. All of them are checked before the transaction starts, so
// one bad field leaves the whole skill as it was. An empty object changes nothing and is answered
// with the skill.
void update(Call& call) {
  const auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // An unknown field is refused and not ignored, so a misspelt name does not look like a
  // successful change.
  for (const auto& [key, value] : body->items()) {
    if (key != "content" && key != "departments" && key != "iconImageId") {
      return http::send_error(call.res, 400, "unknown field " + key);
    }
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto row = owned(call);
  if (!row) return;
  std::optional<Content> content;
  if (body->contains("content")) {
    content = checked_content(call, body->at("content"), row->id);
    if (!content) return;
  }
  std::optional<std::vector<std::string>> departments;
  if (body->contains("departments")) {
    departments = checked_departments(call, body->at("departments"));
    if (!departments) return;
  }
  // Two layers keep three cases apart: the outer one is empty when the field was not sent, the
  // inner one is empty for null, which clears the icon, and otherwise it holds the new id.
  std::optional<std::optional<std::string>> icon;
  if (body->contains("iconImageId")) {
    const auto& value = body->at("iconImageId");
    const bool valid =
        value.is_null() ||
        (value.is_string() && std::regex_match(value.get_ref<const std::string&>(), kUuid));
    if (!valid) return http::send_error(call.res, 400, "iconImageId must be an image id or null");
    // The conditional has the type std::optional<std::string>, so null fills the outer layer with
    // an empty inner one. Assigning a bare std::nullopt would empty the outer layer, and the icon
    // would stay as it is.
    icon = value.is_null() ? std::nullopt : std::optional(value.get<std::string>());
  }
  const std::string at = now(call);
  store::in_transaction(db, [&] {
    // Text equal to the stored one is not written again, though it has passed the same checks.
    if (content && content->text != row->content) {
      skills::update_content(db, row->id, content->file.name, content->file.description,
                             content->text, at);
    }
    if (departments) skills::set_departments(db, row->id, *departments, at);
    if (icon) skills::set_icon(db, row->id, *icon, at);
  });
  send_skill(call, 200, row->id);
}

void remove(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto row = owned(call);
  if (!row) return;
  skills::delete_skill(call.ctx.db, row->id);
  send_no_content(call);
}

void install(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto row = readable(call);
  if (!row) return;
  // Installing is for other people's skills; the owner's own list has the skill without it.
  if (row->owner_oid == call.me().oid) {
    return http::send_json(call.res, 409,
                           Json{{"error", "this is your own skill"}, {"code", "owned"}});
  }
  skills::install(call.ctx.db, row->id, call.me().oid, false, now(call));
  send_no_content(call);
}

void uninstall(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto row = readable(call);
  if (!row) return;
  // Refused only while the skill is both installed and granted; one that is not installed goes on
  // to uninstall() and is answered with 204.
  if (row->installed && row->granted) {
    return http::send_json(
        call.res, 409,
        Json{{"error", "this skill is provided by your organization"}, {"code", "granted"}});
  }
  skills::uninstall(call.ctx.db, row->id, call.me().oid);
  send_no_content(call);
}

void publish(Call& call) {
  const auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // Tested before the database is locked; a missing field reads as null and is refused too.
  if (body->value("visibility", Json()) != "org") {
    return http::send_error(call.res, 400, "visibility must be \"org\"");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto row = owned(call);
  if (!row) return;
  // Tested only on the way out of private, so publishing a skill again does not fail on its name.
  // row->id is passed as the exception, or the skill would clash with itself.
  if (row->visibility == "private" && skills::name_in_use(db, call.me().oid, row->name, row->id)) {
    return http::send_json(
        call.res, 409,
        Json{{"error", "another skill in the catalog is already called " + row->name},
             {"code", "name_taken"}});
  }
  store::in_transaction(db, [&] { skills::set_visibility(db, row->id, "org", now(call)); });
  send_skill(call, 200, row->id);
}

// Does not look at the current visibility, so a skill that is already private is set to private
// again and answered with 200.
void unpublish(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto row = owned(call);
  if (!row) return;
  store::in_transaction(db, [&] { skills::set_visibility(db, row->id, "private", now(call)); });
  send_skill(call, 200, row->id);
}

}  // namespace

void add_skill_routes(http::Router& router) {
  // Neither "catalog" nor "departments" fits the id pattern, so those two paths cannot be taken
  // for a skill's.
  const std::string one = "/chat/skills/" + std::string(kId);
  router.add("GET", "/chat/skills", Access::signed_in, list_own);
  router.add("POST", "/chat/skills", Access::signed_in, create, 2 * skills::kMaxContentBytes);
  router.add("GET", "/chat/skills/catalog", Access::signed_in, list_catalog);
  router.add("GET", "/chat/skills/departments", Access::signed_in, list_departments);
  router.add("GET", one, Access::signed_in, read);
  router.add("PATCH", one, Access::signed_in, update, 2 * skills::kMaxContentBytes);
  router.add("DELETE", one, Access::signed_in, remove);
  router.add("POST", one + "/install", Access::signed_in, install);
  router.add("DELETE", one + "/install", Access::signed_in, uninstall);
  router.add("POST", one + "/publish", Access::signed_in, publish);
  router.add("DELETE", one + "/publish", Access::signed_in, unpublish);
}

}  // namespace orvia::gateway::routes
