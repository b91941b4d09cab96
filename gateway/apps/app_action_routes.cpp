#include "apps/names.h"
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

void track_action(Call& call) {
  const auto app = call.req.get_header_value("X-Orvia-App");
  if (!is_storage_name(app)) return http::send_error(call.res, 400, "X-Orvia-App is required");
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto action = body->find("action");
  if (action == body->end() || !action->is_string() ||
      !is_action_name(action->get<std::string>())) {
    return http::send_error(call.res, 400, "action must match ^[a-z][a-z0-9_]{0,63}$");
  }
  auto guard = call.ctx.db.lock();
  call.ctx.db
      .prepare("INSERT INTO app_actions (app_id, oid, action, recorded_at) VALUES (?, ?, ?, ?)")
      .bind(1, app)
      .bind(2, call.me().oid)
      .bind(3, action->get<std::string>())
      .bind(4, iso8601(call.ctx.config.clock()))
      .run();
  http::send_json(call.res, 200, Json{{"ok", true}});
}

}  // namespace

void add_app_routes(http::Router& router) {
  router.add("POST", "/api/apps/actions", Access::signed_in, track_action);
}

}  // namespace orvia::gateway::routes
