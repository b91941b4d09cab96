/*
 * Lets a signed-in user see the tool catalogue and manage two layers of permission: a setting per
 * tool, and a rule per connector and capability. Writes check their path or body where a check
 * applies, then take the database lock, change the rows and answer. A rule change also deletes the
 * user's settings on the tools it covers, in the same transaction, and reports which ones went.
 * requested_effect and valid_rule_path send the error reply themselves, so their callers only
 * return.
 */
#include <chrono>

#include "chat/assistant/tool_catalogue.h"
#include "chat/permissions/approval_policy.h"
#include "chat/routes/chat_routes.h"

namespace orvia::gateway::chat {

namespace {

using http::Access;
using http::Call;

// Allows of irreversible tools lapse, so an old yes does not keep sending mail forever.
constexpr auto kIrreversibleAllowLifetime = std::chrono::days(30);

void list_tools(Call& call) {
  Json tools = Json::array();
  for (const auto& tool : tool_catalogue()) tools.push_back(tool_json(tool));
  http::send_json(call.res, 200, Json{{"tools", std::move(tools)}});
}

// expiresAt is sent as null when there is no expiry, not left out, so the key is present in each
// permission a client receives.
Json permission_json(const std::string& tool, const std::string& effect,
                     const std::optional<std::string>& expires_at) {
  return {{"toolName", tool},
          {"effect", effect},
          {"expiresAt", expires_at ? Json(*expires_at) : Json(nullptr)}};
}

void list_permissions(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto query = db.prepare(
      "SELECT tool_name, effect, expires_at FROM chat_tool_permissions WHERE owner_oid = ? "
      "ORDER BY tool_name");
  query.bind(1, call.me().oid);
  Json permissions = Json::array();
  while (query.step()) {
    permissions.push_back(permission_json(query.text(0), query.text(1), query.optional_text(2)));
  }
  http::send_json(call.res, 200, Json{{"toolPermissions", std::move(permissions)}});
}

// The effect named in the request body, or a 400 answer and nothing.
std::optional<Effect> requested_effect(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return std::nullopt;
  const auto found = body->find("effect");
  // A missing key, a value that is not a string and an unknown word all end up as nullopt, so they
  // share the one 400 reply below.
  const auto effect = found != body->end() && found->is_string()
                          ? parse_effect(found->get<std::string>())
                          : std::nullopt;
  if (!effect) http::send_error(call.res, 400, "effect must be \"allow\", \"ask\" or \"deny\"");
  return effect;
}

void set_permission(Call& call) {
  // The name must be in the catalogue, which keeps settings for unknown tools out of the table.
  // This comes before the body is read, so an unknown tool gives 404 even with a bad body.
  const ToolInfo* tool = find_tool(call.params[0]);
  if (tool == nullptr) return http::send_error(call.res, 404, "unknown tool");
  const auto effect = requested_effect(call);
  if (!effect) return;
  std::optional<std::string> expires_at;
  // Only an allow on an irreversible tool gets an expiry: one given on 1 March lapses on 31 March.
  // An ask, a deny or an allow on another tool is stored with a null expiry.
  if (tool->irreversible && *effect == Effect::allow) {
    expires_at = iso8601(call.ctx.config.clock() + kIrreversibleAllowLifetime);
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Writes all four columns, expires_at included, so a row that replaces an earlier choice does
  // not inherit that choice's expiry.
  db.prepare(
        "INSERT OR REPLACE INTO chat_tool_permissions (owner_oid, tool_name, effect, expires_at) "
        "VALUES (?, ?, ?, ?)")
      .bind(1, call.me().oid)
      .bind(2, tool->name)
      .bind(3, effect_name(*effect))
      .bind(4, expires_at)
      .run();
  http::send_json(
      call.res, 200,
      Json{{"toolPermission", permission_json(std::string(tool->name),
                                              std::string(effect_name(*effect)), expires_at)}});
}

void clear_permission(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Answers ok whether or not a row was there, so a repeated delete does no harm. The name is not
  // looked up in the catalogue, so a setting can be removed even after its tool has left it.
  db.prepare("DELETE FROM chat_tool_permissions WHERE owner_oid = ? AND tool_name = ?")
      .bind(1, call.me().oid)
      .bind(2, call.params[0])
      .run();
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void list_rules(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto query = db.prepare(
      "SELECT connector, capability, effect FROM chat_connector_rules WHERE owner_oid = ? "
      "ORDER BY connector, capability");
  query.bind(1, call.me().oid);
  Json rules = Json::array();
  while (query.step()) {
    rules.push_back(
        {{"connector", query.text(0)}, {"capability", query.text(1)}, {"effect", query.text(2)}});
  }
  http::send_json(call.res, 200, Json{{"connectorRules", std::move(rules)}});
}

// There is no separate list of connectors: one is known as long as a tool in the catalogue names
// it.
bool known_connector(std::string_view connector) {
  for (const auto& tool : tool_catalogue()) {
    if (tool.connector == connector) return true;
  }
  return false;
}

// A rule written or removed takes over from the user's settings on the tools beneath it.
Json clear_settings_beneath(store::Database& db, const std::string& oid,
                            const std::string& connector, const std::string& capability) {
  Json cleared = Json::array();
  for (const auto& tool : tool_catalogue()) {
    // The capability "all" covers each tool of the connector; any other value covers only the
    // tools whose tier has that name. A "write" rule therefore leaves the settings on the
    // connector's "read" tools alone.
    if (tool.connector != connector ||
        (capability != "all" && tier_name(tool.tier) != capability)) {
      continue;
    }
    db.prepare("DELETE FROM chat_tool_permissions WHERE owner_oid = ? AND tool_name = ?")
        .bind(1, oid)
        .bind(2, tool.name)
        .run();
    // Asked straight after the delete, so the list names only tools that really had a setting, not
    // each tool the rule covers.
    if (db.changes() > 0) cleared.push_back(tool.name);
  }
  return cleared;
}

// The connector and capability of the path, or a 404 or 400 answer and false.
bool valid_rule_path(Call& call) {
  // The connector is judged first, so a path with both parts wrong gives 404, not 400.
  if (!known_connector(call.params[0])) {
    http::send_error(call.res, 404, "unknown connector");
    return false;
  }
  if (!is_capability(call.params[1])) {
    http::send_error(call.res, 400,
                     "capability must be \"all\", \"read\", \"write\" or \"unclassified\"");
    return false;
  }
  return true;
}

// Runs `sql` on the rule of the path (bound to owner, connector, capability and then `effect`, if
// any) and clears the settings beneath it in the same transaction; returns the cleared tools.
Json change_rule(Call& call, const char* sql, std::optional<std::string_view> effect) {
  const auto& connector = call.params[0];
  const auto& capability = call.params[1];
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // The rule and the settings must change together. If the rule were stored and the clearing then
  // failed, old settings would remain beneath a rule that is meant to take over from them. The
  // lock taken above is held until the transaction has ended.
  return store::in_transaction(db, [&] {
    auto statement = db.prepare(sql);
    statement.bind(1, call.me().oid).bind(2, connector).bind(3, capability);
    // The number of bindings has to fit the statement: the INSERT has four placeholders and passes
    // an effect, while the DELETE has three and passes nullopt.
    if (effect) statement.bind(4, *effect);
    statement.run();
    return clear_settings_beneath(db, call.me().oid, connector, capability);
  });
}

void set_rule(Call& call) {
  if (!valid_rule_path(call)) return;
  // The body is read after the path has passed and before any write, so a bad effect leaves both
  // the rule and the tool settings as they were.
  const auto effect = requested_effect(call);
  if (!effect) return;
  const auto& connector = call.params[0];
  const auto& capability = call.params[1];
  Json cleared = change_rule(
      call,
      "INSERT OR REPLACE INTO chat_connector_rules (owner_oid, connector, capability, effect) "
      "VALUES (?, ?, ?, ?)",
      effect_name(*effect));
  http::send_json(call.res, 200,
                  Json{{"connectorRule",
                        {{"connector", connector},
                         {"capability", capability},
                         {"effect", effect_name(*effect)}}},
                       {"clearedToolSettings", std::move(cleared)}});
}

void clear_rule(Call& call) {
  if (!valid_rule_path(call)) return;
  // Settings beneath the path are cleared even if no such rule existed, because the clearing does
  // not look at what the DELETE matched.
  Json cleared = change_rule(
      call,
      "DELETE FROM chat_connector_rules WHERE owner_oid = ? AND connector = ? AND capability = ?",
      std::nullopt);
  http::send_json(call.res, 200, Json{{"clearedToolSettings", std::move(cleared)}});
}

}  // namespace

void add_permission_routes(http::Router& router) {
  router.add("GET", "/chat/tools", Access::signed_in, list_tools);
  router.add("GET", "/chat/tool-permissions", Access::signed_in, list_permissions);
  router.add("PUT", "/chat/tool-permissions/([^/]+)", Access::signed_in, set_permission);
  router.add("DELETE", "/chat/tool-permissions/([^/]+)", Access::signed_in, clear_permission);
  router.add("GET", "/chat/tool-connector-rules", Access::signed_in, list_rules);
  router.add("PUT", "/chat/tool-connector-rules/([^/]+)/([^/]+)", Access::signed_in, set_rule);
  router.add("DELETE", "/chat/tool-connector-rules/([^/]+)/([^/]+)", Access::signed_in, clear_rule);
}

}  // namespace orvia::gateway::chat
