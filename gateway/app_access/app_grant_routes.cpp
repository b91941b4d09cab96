/*
 * Lets a signed-in person read, extend and clear what they have approved for an app. Each handler
 * takes the database lock, finds the app with at least viewer access, touches only the caller's
 * own grants and answers with the list as it now stands. Adding checks the whole batch before it
 * writes, so one bad name stores nothing.
 */
#include "app_access/grant_store.h"
#include "apps/app_path_access.h"
#include "apps/app_store.h"
#include "feature_routes.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using app_store::Role;
using http::Access;
using http::Call;
using http::Json;

constexpr std::size_t kMaxGrantNames = 200;

// Takes no lock itself, so callers must already hold it and must have checked access to the app.
void send_grants(Call& call, const std::string& app_id) {
  http::send_json(call.res, 200,
                  Json{{"grants", grant_store::grants(call.ctx.db, app_id, call.me().oid)}});
}

// Anyone who can open the app keeps their own grants; nobody else learns the app exists.
void read_grants(Call& call) {
  auto guard = call.ctx.db.lock();
  if (const auto id = app_for(call, Role::viewer)) send_grants(call, *id);
}

void add_grants(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // A missing "tools" becomes null and gets the same 400 as a wrong type.
  const auto tools = body->value("tools", Json());
  // The limit counts names as sent, before the set drops repeats: 201 copies of one name are
  // refused.
  if (!tools.is_array() || tools.size() > kMaxGrantNames) {
    return http::send_error(call.res, 400, "tools must be an array of at most 200 names");
  }
  std::set<std::string> names;
  for (const auto& name : tools) {
    if (!name.is_string()) return http::send_error(call.res, 400, "tools must hold names");
    names.insert(name.get<std::string>());
  }
  // Held from the access check to the final read, so the manifest that was checked is the one in
  // force when the grants are written.
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  // Only what the app declared can be approved: a grant for anything else would let a later
  // manifest change inherit it unseen.
  const auto grantable = grant_store::grantable(call.ctx.db, *id);
  for (const auto& name : names) {
    if (!grantable.contains(name)) {
      return http::send_error(call.res, 400, "\"" + name + "\" is not in this app's manifest");
    }
  }
  grant_store::add(call.ctx.db, *id, call.me().oid, names);
  send_grants(call, *id);
}

void clear_grants(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  grant_store::clear(call.ctx.db, *id, call.me().oid);
  send_grants(call, *id);
}

}  // namespace

void add_app_grant_routes(http::Router& router) {
  constexpr auto kGrants = "/api/apps/([^/]+)/grants";
  router.add("GET", kGrants, Access::signed_in, read_grants);
  router.add("POST", kGrants, Access::signed_in, add_grants);
  router.add("DELETE", kGrants, Access::signed_in, clear_grants);
}

}  // namespace orvia::gateway::routes
