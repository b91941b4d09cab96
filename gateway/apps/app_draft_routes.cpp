/*
 * Lets owners and editors read, discard or publish an app's draft. Each handler takes the database
 * lock first and then resolves the app through app_for, which sends the refusal itself when it
 * returns nothing. Holding the lock throughout keeps the role check, the draft and the answer
 * consistent with one another.
 */
#include "apps/app_detail.h"
#include "apps/app_path_access.h"
#include "apps/app_routes.h"
#include "apps/app_source.h"
#include "apps/app_store.h"
#include "apps/draft_store.h"

namespace orvia::gateway::routes {

namespace {

using app_store::Role;
using http::Access;
using http::Call;
using http::Json;

// Drafts are the owner's and editors' own: viewers are refused before learning whether one exists.
void read_draft_source(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto id = app_for(call, Role::editor);
  if (!id) return;
  const auto draft = draft_store::read(db, *id);
  if (!draft) return http::send_error(call.res, 404, draft_store::kNoDraftError);
  // File contents are asked for only by content=1. The version passed along is the latest
  // published one, not a number for the draft.
  http::send_json(
      call.res, 200,
      draft_source(call.ctx, *id, app_store::latest_version(db, *id), *draft,
                   draft_store::files(db, *id), call.req.get_param_value("content") == "1"));
}

// Throwing away a draft that is already gone is not an error: the caller's wish holds either way.
void discard_draft(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::editor);
  if (!id) return;
  draft_store::discard(call.ctx.db, *id);
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void publish_draft(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::editor);
  if (!id) return;
  const auto version =
      draft_store::publish(call.ctx.db, *id, call.me().oid, iso8601(call.ctx.config.clock()));
  if (!version) return http::send_error(call.res, 404, draft_store::kNoDraftError);
  // The detail is read after publishing, so it already shows the new version and has_draft false.
  http::send_json(call.res, 201,
                  Json{{"version", *version}, {"app", caller_detail_app(call, *id)}});
}

}  // namespace

void add_app_draft_routes(http::Router& router) {
  router.add("GET", "/api/apps/([^/]+)/draft/source", Access::signed_in, read_draft_source);
  router.add("DELETE", "/api/apps/([^/]+)/draft", Access::signed_in, discard_draft);
  router.add("POST", "/api/apps/([^/]+)/draft/publish", Access::signed_in, publish_draft);
}

}  // namespace orvia::gateway::routes
