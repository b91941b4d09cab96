/*
 * Answers a signed-in person's request for a fresh link to one of their documents. The intent is
 * read before the database lock is taken; the look-up then filters by owner and age, and the link
 * is minted from the row it returns.
 */
#include "clock.h"
#include "documents/document_links.h"
#include "documents/document_store.h"
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using documents::Intent;
using http::Access;
using http::Call;
using http::Json;

void answer_link(Call& call) {
  Intent intent = Intent::download;
  if (!call.req.body.empty()) {
    auto body = http::json_body(call.req, call.res);
    if (!body) return;
    // Kept as Json, so a number or null fails the comparison below and gets the 400.
    const Json asked = body->value("intent", Json("download"));
    if (asked != "download" && asked != "view") {
      return http::send_error(call.res, 400, "intent must be \"download\" or \"view\"");
    }
    if (asked == "view") intent = Intent::view;
  }
  const auto now = call.ctx.config.clock();
  auto guard = call.ctx.db.lock();
  const auto row = documents::kept_document(call.ctx.db, call.params[0], call.me().oid, now);
  if (!row) return http::send_error(call.res, 404, documents::kGoneError);
  http::send_json(call.res, 200, documents::mint_link(call.ctx, *row, intent, now));
}

}  // namespace

void add_document_routes(http::Router& router) {
  router.add("POST", "/api/documents/([^/]+)/link", Access::signed_in, answer_link);
}

}  // namespace orvia::gateway::routes
