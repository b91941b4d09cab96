/*
 * Lets a signed-in caller run a named tool through one POST route. The handler checks the name,
 * looks it up in a fixed catalogue, reads the JSON arguments and runs the tool under the database
 * lock with the caller's own oid, so the note and counter tools only touch that person's rows. A
 * tool returns either JSON, sent under "result", or a ToolError that becomes the HTTP error.
 */
#include <functional>
#include <map>

#include "apps/app_files.h"
#include "apps/app_tools.h"
#include "apps/names.h"
#include "apps/tool_result.h"
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

// The refusal text in add_note spells this number out, so the two change together.
constexpr std::size_t kMaxNoteLength = 2000;

using Tool = std::function<ToolResult(Context&, const std::string& oid, const Json& args)>;

// Missing, non-string and empty values share one 400 answer. The args must be a JSON object, which
// invoke ensures.
std::expected<std::string, ToolError> string_argument(const Json& args, const char* name) {
  const auto found = args.find(name);
  if (found == args.end() || !found->is_string() || found->get<std::string>().empty()) {
    return std::unexpected(ToolError{400, std::string(name) + " must be a non-empty string"});
  }
  return found->get<std::string>();
}

ToolResult add_note(Context& ctx, const std::string& oid, const Json& args) {
  auto text = string_argument(args, "text");
  if (!text) return std::unexpected(text.error());
  if (text->size() > kMaxNoteLength) {
    return std::unexpected(ToolError{400, "text is longer than 2000 characters"});
  }
  // Taken once, so the stored row and the answer carry the same time.
  const std::string created = iso8601(ctx.config.clock());
  ctx.db.prepare("INSERT INTO notes (oid, text, created_at) VALUES (?, ?, ?)")
      .bind(1, oid)
      .bind(2, *text)
      .bind(3, created)
      .run();
  // The id belongs to the insert just above only while no other insert comes between, which is why
  // the lock taken in invoke matters here.
  return Json{{"note", {{"id", ctx.db.last_insert_id()}, {"text", *text}, {"createdAt", created}}}};
}

ToolResult list_notes(Context& ctx, const std::string& oid, const Json&) {
  auto query = ctx.db.prepare("SELECT id, text, created_at FROM notes WHERE oid = ? ORDER BY id");
  query.bind(1, oid);
  auto notes = Json::array();
  while (query.step()) {
    notes.push_back(
        {{"id", query.integer(0)}, {"text", query.text(1)}, {"createdAt", query.text(2)}});
  }
  return Json{{"notes", std::move(notes)}};
}

std::expected<std::string, ToolError> counter_name(const Json& args) {
  auto name = string_argument(args, "name");
  // An error from string_argument passes through unchanged; only a present name is checked against
  // the pattern.
  if (name && !is_action_name(*name)) {
    return std::unexpected(ToolError{400, "name must match ^[a-z][a-z0-9_]{0,63}$"});
  }
  return name;
}

ToolResult increment_counter(Context& ctx, const std::string& oid, const Json& args) {
  auto name = counter_name(args);
  if (!name) return std::unexpected(name.error());
  // A missing "by" counts as 1; a negative one lowers the counter.
  std::int64_t by = 1;
  if (const auto found = args.find("by"); found != args.end()) {
    if (!found->is_number_integer())
      return std::unexpected(ToolError{400, "by must be an integer"});
    by = found->get<std::int64_t>();
  }
  // Insert and update are one statement, and ?3 serves both. With by = 5 a new counter returns 5;
  // a second call with by = -2 returns 3.
  auto upsert = ctx.db.prepare(
      "INSERT INTO counters (oid, name, value) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (oid, name) DO UPDATE SET value = value + ?3 RETURNING value");
  upsert.bind(1, oid).bind(2, *name).bind(3, by).step();
  return Json{{"name", *name}, {"value", upsert.integer(0)}};
}

ToolResult read_counter(Context& ctx, const std::string& oid, const Json& args) {
  auto name = counter_name(args);
  if (!name) return std::unexpected(name.error());
  auto query = ctx.db.prepare("SELECT value FROM counters WHERE oid = ? AND name = ?");
  const bool found = query.bind(1, oid).bind(2, *name).step();
  // A counter never incremented reads as 0, and reading does not create its row.
  return Json{{"name", *name}, {"value", found ? query.integer(0) : 0}};
}

// Built on first use and shared afterwards. A key must also satisfy is_action_name, or invoke
// refuses it before the lookup.
const std::map<std::string, Tool, std::less<>>& catalogue() {
  static const std::map<std::string, Tool, std::less<>> tools = {
      {"notes_add", add_note},
      {"notes_list", list_notes},
      {"counter_increment", increment_counter},
      {"counter_get", read_counter},
      {"ms_directory_lookup", directory_lookup},
      {"apps_get_source", get_app_source},
      {"apps_publish_artifact", publish_artifact},
  };
  return tools;
}

void invoke(Call& call) {
  const auto& name = call.params[0];
  if (!is_action_name(name)) return http::send_error(call.res, 400, "invalid tool name");
  const auto tool = catalogue().find(name);
  if (tool == catalogue().end()) return http::send_error(call.res, 404, "unknown tool: " + name);
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // Leaving out "arguments" means an empty object, but an explicit null is refused because it is
  // not an object.
  Json args = Json::object();
  if (const auto found = body->find("arguments"); found != body->end()) {
    if (!found->is_object()) return http::send_error(call.res, 400, "arguments must be an object");
    args = *found;
  }
  // Taken only after the body has been read and checked, then held for the whole tool run; the
  // tools above use ctx.db without locking it themselves.
  auto guard = call.ctx.db.lock();
  auto result = tool->second(call.ctx, call.me().oid, args);
  if (!result) return http::send_error(call.res, result.error().status, result.error().message);
  http::send_json(call.res, 200, Json{{"result", std::move(*result)}});
}

}  // namespace

void add_tool_routes(http::Router& router) {
  // An app's files travel in the arguments: the same room as creating one.
  router.add("POST", "/api/tools/(apps_publish_artifact)", Access::signed_in, invoke,
             kMaxAppBodyBytes);
  // This pattern also matches the publish path, which has its own entry above for the larger body
  // limit. Both patterns capture the name, because invoke reads it from params[0].
  router.add("POST", "/api/tools/([^/]+)", Access::signed_in, invoke);
}

}  // namespace orvia::gateway::routes
