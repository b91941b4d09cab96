/*
 * Serves the model list and lets a signed-in user list, create and update skills. A skill is a
 * text that opens with a front matter block; skill_content reads it from the request and
 * skill_head takes the name and description out of that block, so the stored columns follow the
 * content at each write. Both writers parse first, then hold the database lock from the name check
 * through the write. When skill_content gives nothing it has already answered, and its callers
 * just return.
 */
#include "auth/secrets.h"
#include "chat/assistant/models.h"
#include "chat/routes/chat_routes.h"

namespace orvia::gateway::chat {

namespace {

using http::Access;
using http::Call;

constexpr std::size_t kMaxSkillName = 64;
constexpr std::size_t kMaxSkillContent = 100000;

struct SkillHead {
  std::string name;
  std::string description;
};

// Stripping "\r" lets a line that ended in "\r\n" still compare equal to "---". Text made of
// blanks alone has no first character to keep, so it returns early with an empty string.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// The name and description from the content's front matter ("---" lines around "key: value").
std::expected<SkillHead, std::string> skill_head(const std::string& content) {
  if (!content.starts_with("---\n") && !content.starts_with("---\r\n")) {
    return std::unexpected("the skill must start with a --- front matter block");
  }
  SkillHead head;
  // The check above has proved that a newline follows the opening dashes, so find cannot give npos
  // here.
  std::size_t line_start = content.find('\n') + 1;
  bool closed = false;
  while (line_start < content.size()) {
    auto line_end = content.find('\n', line_start);
    // The last line may have no newline. The end of the content then closes it, and line_start
    // moves past that end, which stops the loop.
    if (line_end == std::string::npos) line_end = content.size();
    const std::string line =
        trimmed(std::string_view(content).substr(line_start, line_end - line_start));
    line_start = line_end + 1;
    if (line == "---") {
      closed = true;
      break;
    }
    // Splits at the first colon only, so "description: Steps: one" keeps "Steps: one" as its
    // value. Lines without a colon and keys other than the two below are skipped, and a repeated
    // key keeps its last value.
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = trimmed(std::string_view(line).substr(0, colon));
    std::string value = trimmed(std::string_view(line).substr(colon + 1));
    // The length test keeps a lone quote from being taken for both ends. One matching pair is
    // removed, so "\"weekly\"" gives weekly, while a value with different quotes at its ends stays
    // as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (key == "name") head.name = value;
    if (key == "description") head.description = value;
  }
  // Without a closing line the loop has read the whole content as front matter, so whatever it
  // collected is rejected.
  if (!closed) return std::unexpected("the front matter block is not closed with ---");
  // Only the name is required; a missing description stays empty and is accepted.
  if (head.name.empty() || head.name.size() > kMaxSkillName) {
    return std::unexpected("the front matter needs a name of 1 to 64 characters");
  }
  return head;
}

void list_models(Call& call) {
  Json models = Json::array();
  for (const auto& model : model_catalogue()) {
    models.push_back({{"id", model.id},
                      {"label", model.label},
                      {"description", model.description},
                      {"icon", model.icon},
                      {"disabled", model.disabled}});
  }
  http::send_json(call.res, 200, Json{{"models", std::move(models)}, {"default", kDefaultModel}});
}

Json skill_json(const std::string& id, const SkillHead& head, const std::string& content,
                const std::string& updated_at) {
  return {{"skillId", id},
          {"name", head.name},
          {"description", head.description},
          {"content", content},
          {"updatedAt", updated_at}};
}

void list_skills(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // The content is left out of the listing, unlike the replies to a create or update, which carry
  // it.
  auto query = db.prepare(
      "SELECT skill_id, name, description FROM chat_skills WHERE owner_oid = ? ORDER BY name");
  query.bind(1, call.me().oid);
  Json skills = Json::array();
  while (query.step()) {
    skills.push_back(
        {{"skillId", query.text(0)}, {"name", query.text(1)}, {"description", query.text(2)}});
  }
  http::send_json(call.res, 200, Json{{"skills", std::move(skills)}});
}

// The request's skill content and its front matter, or a 400 answer and nothing.
std::optional<std::pair<std::string, SkillHead>> skill_content(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return std::nullopt;
  const auto content = body->find("content");
  if (content == body->end() || !content->is_string() ||
      content->get<std::string>().size() > kMaxSkillContent) {
    http::send_error(call.res, 400, "content must be a string of at most 100000 bytes");
    return std::nullopt;
  }
  // skill_head's error text goes to the client as it stands, so its messages are written for the
  // user.
  auto head = skill_head(content->get<std::string>());
  if (!head) {
    http::send_error(call.res, 400, head.error());
    return std::nullopt;
  }
  return std::pair{content->get<std::string>(), std::move(*head)};
}

// Tells whether another skill of this owner has the name. except_id leaves one row out, so an
// update can keep its own name without clashing with itself. Call it under the same lock as the
// write that follows, or two requests could both find the name free.
bool name_taken(store::Database& db, const std::string& oid, const std::string& name,
                const std::string& except_id) {
  auto query =
      db.prepare("SELECT 1 FROM chat_skills WHERE owner_oid = ? AND name = ? AND skill_id != ?");
  return query.bind(1, oid).bind(2, name).bind(3, except_id).step();
}

void create_skill(Call& call) {
  auto skill = skill_content(call);
  if (!skill) return;
  const auto& [content, head] = *skill;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  if (name_taken(db, call.me().oid, head.name, "")) {
    return http::send_error(call.res, 409, "a skill named " + head.name + " already exists");
  }
  const std::string id = auth::random_uuid();
  // One timestamp serves both the row and the reply, so the client sees exactly the updated_at
  // that was stored.
  const std::string now = iso8601(call.ctx.config.clock());
  db.prepare(
        "INSERT INTO chat_skills (skill_id, owner_oid, name, description, content, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, call.me().oid)
      .bind(3, head.name)
      .bind(4, head.description)
      .bind(5, content)
      .bind(6, now)
      .run();
  http::send_json(call.res, 201, Json{{"skill", skill_json(id, head, content, now)}});
}

void update_skill(Call& call) {
  auto skill = skill_content(call);
  if (!skill) return;
  const auto& [content, head] = *skill;
  const std::string& id = call.params[0];
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto owned = db.prepare("SELECT 1 FROM chat_skills WHERE skill_id = ? AND owner_oid = ?");
  // This check ties the skill to the caller, since the UPDATE below matches on skill_id alone;
  // both must stay under the one lock. It also runs before the name check, so another user's skill
  // gives 404 whatever name was sent.
  if (!owned.bind(1, id).bind(2, call.me().oid).step()) {
    return http::send_error(call.res, 404, "skill not found");
  }
  if (name_taken(db, call.me().oid, head.name, id)) {
    return http::send_error(call.res, 409, "a skill named " + head.name + " already exists");
  }
  const std::string now = iso8601(call.ctx.config.clock());
  db.prepare(
        "UPDATE chat_skills SET name = ?, description = ?, content = ?, updated_at = ? "
        "WHERE skill_id = ?")
      .bind(1, head.name)
      .bind(2, head.description)
      .bind(3, content)
      .bind(4, now)
      .bind(5, id)
      .run();
  http::send_json(call.res, 200, Json{{"skill", skill_json(id, head, content, now)}});
}

}  // namespace

void add_catalog_routes(http::Router& router) {
  router.add("GET", "/chat/models", Access::signed_in, list_models);
  router.add("GET", "/chat/skills", Access::signed_in, list_skills);
  router.add("POST", "/chat/skills", Access::signed_in, create_skill);
  router.add("PATCH", "/chat/skills/([^/]+)", Access::signed_in, update_skill);
}

}  // namespace orvia::gateway::chat
