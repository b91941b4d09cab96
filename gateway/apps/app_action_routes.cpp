#include "apps/names.h"
#include "apps/released_actions.h"
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

// Attributes one time-saving action to the app named by "X-Orvia-App". An id that is missing or
// malformed is treated as absent: the call succeeds and nothing is attributed.
void track_action(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto action = body->find("action");
  if (action == body->end() || !action->is_string() ||
      !is_action_name(action->get<std::string>())) {
    return http::send_error(call.res, 400, "action must match ^[a-z][a-z0-9_]{0,63}$");
  }
  const auto name = action->get<std::string>();
  const auto app = call.req.get_header_value("X-Orvia-App");
  if (!apps::is_app_id(app)) {
    return http::send_json(call.res, 200, Json{{"ok", true}, {"recorded", false}});
  }
  if (!call.ctx.released_actions.declares(app, name)) {
    return http::send_error(call.res, 422,
                            "action \"" + name + "\" is not declared by the released app " + app);
  }
  auto guard = call.ctx.db.lock();
  call.ctx.db
      .prepare("INSERT INTO app_actions (app_id, oid, action, recorded_at) VALUES (?, ?, ?, ?)")
      .bind(1, app)
      .bind(2, call.me().oid)
      .bind(3, name)
      .bind(4, iso8601(call.ctx.config.clock()))
      .run();
  http::send_json(call.res, 200, Json{{"ok", true}, {"recorded", true}});
}

}  // namespace

void add_app_routes(http::Router& router) {
  router.add("POST", "/api/apps/actions", Access::signed_in, track_action);
}

}  // namespace orvia::gateway::routes
