#include <algorithm>
#include <cctype>

#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

void list_connections(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto query = db.prepare(
      "SELECT name, label, status, status_text, description, section, can_disconnect "
      "FROM connections WHERE oid = ? ORDER BY position");
  query.bind(1, call.me().oid);
  auto list = Json::array();
  while (query.step()) {
    const std::string name = query.text(0);
    const std::string status = query.text(2);
    Json row = {{"name", name},
                {"id", name},
                {"label", query.text(1)},
                {"status", status},
                {"statusText", query.text(3)},
                {"description", query.text(4)},
                {"section", query.text(5)},
                {"comingSoon", false},
                {"canDisconnect", query.integer(6) != 0 && status != "not_connected"},
                {"iconPath", "/assets/connectors/" + name + ".svg"}};
    if (row["section"] == "role-gated") {
      row["rbac"] = Json{{"hasAccess", call.me().admin},
                         {"canConfigure", call.me().admin},
                         {"requiredRoleLabel", "Studio administrator"},
                         {"explanation", "Company-wide access is enabled by an administrator."}};
    }
    list.push_back(std::move(row));
  }
  http::send_json(call.res, 200, Json{{"connections", std::move(list)}});
}

void network(Call& call) {
  // The local gateway is reached on loopback, which stands in for the company network.
  http::send_json(call.res, 200, Json{{"onCorpNetwork", true}});
}

void set_status(store::Database& db, const std::string& oid, std::string_view name,
                std::string_view status, std::string_view status_text) {
  db.prepare("UPDATE connections SET status = ?, status_text = ? WHERE oid = ? AND name = ?")
      .bind(1, status)
      .bind(2, status_text)
      .bind(3, oid)
      .bind(4, name)
      .run();
}

void save_gitlab_token(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto token = body->find("token");
  if (token == body->end() || !token->is_string() ||
      std::ranges::all_of(token->get<std::string>(),
                          [](unsigned char c) { return std::isspace(c) != 0; })) {
    return http::send_error(call.res, 400, "token is required");
  }
  // The token itself is not kept: this gateway reaches no GitLab, it only records the state.
  auto guard = call.ctx.db.lock();
  set_status(call.ctx.db, call.me().oid, "gitlab", "ok", "Connected");
  http::send_json(call.res, 200, Json{{"ok", true}});
}

bool is_provider_id(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::ranges::all_of(id, [](unsigned char c) {
    return std::islower(c) != 0 || std::isdigit(c) != 0 || c == '-' || c == '_';
  });
}

void disconnect(Call& call) {
  const auto& id = call.params[0];
  if (!is_provider_id(id)) return http::send_error(call.res, 400, "invalid provider id");
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto row = db.prepare("SELECT can_disconnect FROM connections WHERE oid = ? AND name = ?");
  if (!row.bind(1, call.me().oid).bind(2, id).step()) {
    return http::send_error(call.res, 404, "unknown provider");
  }
  if (row.integer(0) == 0) {
    return http::send_error(call.res, 409, "this connection cannot be disconnected");
  }
  set_status(db, call.me().oid, id, "not_connected", "Not connected");
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void enable_zoom_cx(Call& call) {
  if (!call.me().admin) {
    return http::send_error(call.res, 403, "only a studio administrator can enable this");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  db.prepare("UPDATE connections SET status = 'ok', status_text = 'Enabled' WHERE name = 'zoom-cx'")
      .run();
  http::send_json(call.res, 200, Json{{"ok", true}});
}

}  // namespace

void add_connection_routes(http::Router& router) {
  // Without a token this answers 401, which is what the reachability probe looks for.
  router.add("GET", "/api/connections", Access::signed_in, list_connections);
  router.add("GET", "/api/network", Access::anyone, network);
  router.add("POST", "/api/providers/gitlab/pat", Access::signed_in, save_gitlab_token);
  router.add("POST", "/api/providers/zoom-cx/enable", Access::signed_in, enable_zoom_cx);
  router.add("POST", "/api/providers/([^/]+)/disconnect", Access::signed_in, disconnect);
}

}  // namespace orvia::gateway::routes
