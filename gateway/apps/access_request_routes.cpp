#include "apps/access_request_store.h"
#include "apps/app_path_access.h"
#include "apps/app_routes.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using app_store::Role;
using http::Access;
using http::Call;
using http::Json;

// The one read that tells a signed-in person without access that an app exists: its id is an
// unguessable UUID they were sent, and the card needs the name and the owner to ask.
void read_preview(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto& id = call.params[0];
  const auto preview =
      is_uuid(id) ? access_request_store::preview(call.ctx.db, id, call.me().oid) : std::nullopt;
  if (!preview) return no_app_access(call);
  http::send_json(call.res, 200, *preview);
}

// Asking twice is asking once. Someone who can already open the app has nothing to ask for, and
// is told so without a request being stored.
void request_access(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto& id = call.params[0];
  if (!is_uuid(id) || !app_store::exists(db, id)) return no_app_access(call);
  if (role_on(call, id) != Role::none) {
    return http::send_json(call.res, 200, Json{{"requested", false}});
  }
  access_request_store::add(db, id, call.me().oid, iso8601(call.ctx.config.clock()));
  http::send_json(call.res, 200, Json{{"requested", true}});
}

void list_requests(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::owner);
  if (!id) return;
  http::send_json(call.res, 200,
                  Json{{"requests", access_request_store::pending(call.ctx.db, *id)}});
}

}  // namespace

void add_access_request_routes(http::Router& router) {
  router.add("GET", "/api/apps/([^/]+)/preview", Access::signed_in, read_preview);
  router.add("POST", "/api/apps/([^/]+)/access-request", Access::signed_in, request_access);
  router.add("GET", "/api/apps/([^/]+)/access-requests", Access::signed_in, list_requests);
}

}  // namespace orvia::gateway::routes
