#include <algorithm>
#include <cctype>

#include "auth/redirect_rule.h"
#include "connections/connect_page.h"
#include "connections/connect_ticket.h"
#include "connections/connection_store.h"
#include "connections/connector_logo.h"
#include "connections/return_rule.h"
#include "connections/token_seal.h"
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using connections::ConnectionRow;
using http::Access;
using http::Call;
using http::Json;

// Provider keys as the routes accept them; the same rule names the logo files.
constexpr const char* kProviderPattern = "([a-z0-9_-]{1,64})";
constexpr std::size_t kMaxTokenLength = 512;

bool connectable(const ConnectionRow& row) {
  return row.has_sign_in && !row.coming_soon && row.status != "unconfigured" &&
         row.section != "always-on";
}

std::string connect_origin(const Context& ctx) {
  return ctx.config.connect_origin.empty() ? ctx.api_base : ctx.config.connect_origin;
}

Json report(const Call& call, const ConnectionRow& row) {
  const auto& me = call.me();
  Json out = {{"name", row.name},
              {"id", row.name},
              {"label", row.label},
              {"status", row.status},
              {"statusText", row.status_text},
              {"description", row.description},
              {"section", row.section},
              {"comingSoon", row.coming_soon},
              {"canDisconnect",
               row.can_disconnect && row.status != "not_connected" && row.status != "unconfigured"},
              {"iconPath", "/assets/connector-" + row.name + ".svg"}};
  if (row.connect_verb) out["connectVerb"] = *row.connect_verb;
  if (row.prerequisite) out["prerequisite"] = *row.prerequisite;
  if (connectable(row)) {
    const auto ticket = connections::issue_connect_ticket(call.ctx.signing_key, row.name, me.oid,
                                                          unix_seconds(call.ctx.config.clock));
    out["connectUrl"] = connect_origin(call.ctx) + "/connect/" + row.name + "?ticket=" + ticket;
  }
  if (row.section == "role-gated") {
    out["rbac"] = Json{{"hasAccess", me.admin},
                       {"canConfigure", me.admin},
                       {"requiredRoleLabel", "Studio administrator"},
                       {"explanation", "Company-wide access is enabled by an administrator."}};
  }
  return out;
}

void list_connections(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto list = Json::array();
  for (const auto& row : connections::list_connections(db, call.me().oid)) {
    list.push_back(report(call, row));
  }
  http::send_json(call.res, 200, Json{{"connections", std::move(list)}});
}

void network(Call& call) {
  // The local gateway is reached on loopback, which stands in for the company network.
  http::send_json(call.res, 200, Json{{"onCorpNetwork", true}});
}

// A GitLab personal access token: printable ASCII without spaces, as GitLab issues them.
bool is_token_text(std::string_view token) {
  return !token.empty() && token.size() <= kMaxTokenLength &&
         std::ranges::all_of(token, [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void save_gitlab_token(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto field = body->find("token");
  if (field == body->end() || !field->is_string()) {
    return http::send_error(call.res, 400, "token is required");
  }
  const auto token = trimmed(field->get_ref<const std::string&>());
  if (token.empty()) return http::send_error(call.res, 400, "token is required");
  if (!is_token_text(token)) {
    return http::send_error(call.res, 400, "that does not look like a GitLab access token");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto& oid = call.me().oid;
  if (!connections::find_connection(db, oid, "gitlab")) {
    return http::send_error(call.res, 404, "unknown provider");
  }
  connections::save_provider_token(db, oid, "gitlab",
                                   connections::seal_provider_token(call.ctx.signing_key, token),
                                   iso8601(call.ctx.config.clock()));
  connections::set_status(db, oid, "gitlab", "ok", "Connected with a personal access token");
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void disconnect(Call& call) {
  const auto& id = call.params[0];
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto& oid = call.me().oid;
  const auto row = connections::find_connection(db, oid, id);
  if (!row) return http::send_error(call.res, 404, "unknown provider");
  if (!row->can_disconnect || row->coming_soon || row->section == "always-on") {
    return http::send_error(call.res, 409, "this connection cannot be disconnected");
  }
  connections::forget_provider_token(db, oid, id);
  connections::set_status(db, oid, id, "not_connected", "Not connected");
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void enable_zoom_cx(Call& call) {
  if (!call.me().admin) {
    return http::send_error(call.res, 403, "only a studio administrator can enable this");
  }
  auto guard = call.ctx.db.lock();
  connections::set_status_for_everyone(call.ctx.db, "zoom-cx", "ok", "Enabled for the company");
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void logo(Call& call) {
  // Served without a token: an <img> cannot send one, and logos are not secret.
  call.res.set_header("Cache-Control", "public, max-age=86400");
  call.res.set_content(connections::connector_logo_svg(call.params[0], !call.params[1].empty()),
                       "image/svg+xml");
}

void show_page(Call& call, int status, std::string_view title, std::string_view text) {
  call.res.status = status;
  call.res.set_header("Cache-Control", "no-store");
  call.res.set_content(connections::connect_result_page(title, text), "text/html; charset=utf-8");
}

// Web pages get a redirect. WebKit refuses to follow one to another scheme ("Redirection to URL
// with a scheme that is not HTTP(S)"), so the desktop window, on the app-private origin, is sent
// back by a page that navigates there itself.
void send_back(Call& call, const std::string& address) {
  call.res.set_header("Cache-Control", "no-store");
  if (address.starts_with("http://") || address.starts_with("https://")) {
    return call.res.set_redirect(address, 303);
  }
  call.res.set_content(connections::return_page(address), "text/html; charset=utf-8");
}

// What a connect request names once its return address, ticket and provider have been checked.
struct ConnectTarget {
  std::string oid;
  std::string person;
  ConnectionRow row;
};

// Checks every field again on each step: the page that posted them is not trusted. A bad return
// address is refused outright, so the gateway never redirects anywhere else; any other failure
// goes back to the studio with connect_error when there is a return address.
std::optional<ConnectTarget> connect_target(Call& call, const std::string& return_to) {
  const auto& provider = call.params[0];
  if (!return_to.empty() &&
      !connections::is_studio_return_address(return_to, call.ctx.browser_origin)) {
    show_page(call, 400, "Connection refused", "The return address is not an Orvia Studio page.");
    return std::nullopt;
  }
  const auto fail = [&] {
    if (!return_to.empty()) {
      send_back(call, auth::with_result_parameter(return_to, "connect_error", provider));
    } else {
      show_page(call, 400, "Connection failed",
                "This connect link is no longer valid. Start again from Orvia Studio.");
    }
    return std::nullopt;
  };
  auto oid = connections::verify_connect_ticket(call.ctx.signing_key, provider,
                                                call.req.get_param_value("ticket"),
                                                unix_seconds(call.ctx.config.clock));
  if (!oid) return fail();
  auto guard = call.ctx.db.lock();
  auto row = connections::find_connection(call.ctx.db, *oid, provider);
  auto person = connections::person_name(call.ctx.db, *oid);
  if (!row || !connectable(*row) || !person) return fail();
  return ConnectTarget{std::move(*oid), std::move(*person), std::move(*row)};
}

void show_connect(Call& call) {
  const auto return_to = call.req.get_param_value("return_to");
  const auto target = connect_target(call, return_to);
  if (!target) return;
  call.res.set_header("Cache-Control", "no-store");
  call.res.set_content(
      connections::connect_page({target->row.name, target->row.label, target->person,
                                 call.req.get_param_value("ticket"), return_to}),
      "text/html; charset=utf-8");
}

void finish_connect(Call& call) {
  const auto return_to = call.req.get_param_value("return_to");
  const auto target = connect_target(call, return_to);
  if (!target) return;
  const auto& label = target->row.label;
  if (call.req.get_param_value("decision") != "allow") {
    if (!return_to.empty()) {
      return send_back(call,
                       auth::with_result_parameter(return_to, "connect_error", target->row.name));
    }
    return show_page(call, 200, label + " was not connected",
                     "You can close this tab and return to Orvia Studio.");
  }
  {
    auto guard = call.ctx.db.lock();
    connections::set_status(call.ctx.db, target->oid, target->row.name, "ok", "Connected");
  }
  if (!return_to.empty()) return send_back(call, return_to);
  show_page(call, 200, label + " is connected",
            "You can close this tab and return to Orvia Studio.");
}

}  // namespace

void add_connection_routes(http::Router& router) {
  const std::string provider = kProviderPattern;
  // Without a token this answers 401, which is what the reachability probe looks for.
  router.add("GET", "/api/connections", Access::signed_in, list_connections);
  router.add("GET", "/api/network", Access::anyone, network);
  router.add("POST", "/api/providers/gitlab/pat", Access::signed_in, save_gitlab_token);
  router.add("POST", "/api/providers/zoom-cx/enable", Access::signed_in, enable_zoom_cx);
  router.add("POST", "/api/providers/" + provider + "/disconnect", Access::signed_in, disconnect);
  router.add("GET", "/assets/connector-([a-z0-9_-]{1,64}?)(-dark)?\\.svg", Access::anyone, logo);
  router.add("GET", "/connect/" + provider, Access::anyone, show_connect);
  router.add("POST", "/connect/" + provider, Access::anyone, finish_connect);
}

}  // namespace orvia::gateway::routes
