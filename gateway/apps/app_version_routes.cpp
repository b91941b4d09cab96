/*
 * Serves an app's source and version history, and restores an older version by saving its files
 * again under a new number. The handlers hold the database lock while they work, resolve the app
 * for the role they need (viewer to read, editor to restore), and stop at once when app_for yields
 * no id.
 */
#include <algorithm>

#include "apps/app_detail.h"
#include "apps/app_path_access.h"
#include "apps/app_routes.h"
#include "apps/app_source.h"
#include "apps/app_store.h"

namespace orvia::gateway::routes {

namespace {

using app_store::Role;
using http::Access;
using http::Call;
using http::Json;

void app_source(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  const auto latest = app_store::latest_version(call.ctx.db, *id);
  // The latest version is both the default and the upper bound. If latest is 0 the range becomes 1
  // to 1 instead of an inverted 1 to 0.
  const auto version =
      http::integer_param(call.req, call.res, "version", latest, 1,
                          std::max<std::int64_t>(latest, 1), "version must be a saved version");
  if (!version) return;
  const bool with_content = call.req.get_param_value("content") == "1";
  http::send_json(call.res, 200, version_source(call.ctx, *id, *version, with_content));
}

void app_versions(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  http::send_json(call.res, 200, Json{{"versions", app_store::versions(call.ctx.db, *id)}});
}

// A restore never rewrites history: the chosen version's files become a new latest version.
void restore_version(Call& call) {
  // Parsed before the lock is taken, so a bad body is refused without holding the database.
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto id = app_for(call, Role::editor);
  if (!id) return;
  const auto from = body->value("fromVersion", Json());
  const auto latest = app_store::latest_version(db, *id);
  // The integer test must come first, because get throws on a string or null and would turn 1.5
  // into 1. A missing field reads as null and is refused too.
  if (!from.is_number_integer() || from.get<std::int64_t>() < 1 ||
      from.get<std::int64_t>() > latest) {
    return http::send_error(call.res, 400, "fromVersion must be a saved version");
  }
  const auto files = app_store::files(db, *id, from.get<std::int64_t>());
  const auto version = store::in_transaction(db, [&] {
    return app_store::add_version(db, *id, files, call.me().oid, iso8601(call.ctx.config.clock()));
  });
  http::send_json(call.res, 201, Json{{"version", version}, {"app", caller_detail_app(call, *id)}});
}

}  // namespace

void add_app_version_routes(http::Router& router) {
  router.add("GET", "/api/apps/([^/]+)/source", Access::signed_in, app_source);
  router.add("GET", "/api/apps/([^/]+)/versions", Access::signed_in, app_versions);
  router.add("POST", "/api/apps/([^/]+)/versions", Access::signed_in, restore_version);
}

}  // namespace orvia::gateway::routes
