#include <charconv>

#include "clock.h"
#include "documents/document_links.h"
#include "documents/document_store.h"
#include "feature_routes.h"
#include "http/content_disposition.h"

namespace orvia::gateway::routes {

namespace {

using documents::Intent;
using http::Access;
using http::Call;
using http::Json;

constexpr std::string_view kGone = "document not found";

void answer_link(Call& call) {
  Intent intent = Intent::download;
  if (!call.req.body.empty()) {
    auto body = http::json_body(call.req, call.res);
    if (!body) return;
    const Json asked = body->value("intent", Json("download"));
    if (asked != "download" && asked != "view") {
      return http::send_error(call.res, 400, "intent must be \"download\" or \"view\"");
    }
    if (asked == "view") intent = Intent::view;
  }
  const auto now = call.ctx.config.clock();
  auto guard = call.ctx.db.lock();
  const auto row = documents::kept_document(call.ctx.db, call.params[0], call.me().oid, now);
  if (!row) return http::send_error(call.res, 404, kGone);
  http::send_json(call.res, 200, documents::mint_link(call.ctx, *row, intent, now));
}

// The link is the credential (it is opened outside the studio, without the session token):
// its signature binds the document, the intent and the expiry.
void serve_content(Call& call) {
  const std::string intent_text = call.req.get_param_value("intent");
  const std::string expires_text = call.req.get_param_value("expires");
  std::int64_t expires = 0;
  const auto [end, error] =
      std::from_chars(expires_text.data(), expires_text.data() + expires_text.size(), expires);
  const bool well_formed = (intent_text == "view" || intent_text == "download") &&
                           error == std::errc() && end == expires_text.data() + expires_text.size();
  const Intent intent = intent_text == "view" ? Intent::view : Intent::download;
  if (!well_formed || !documents::valid_signature(call.ctx.signing_key, call.params[0], intent,
                                                  expires, call.req.get_param_value("sig"))) {
    return http::send_error(call.res, 403, "this link is not valid");
  }
  const auto now = call.ctx.config.clock();
  if (documents::unix_seconds(now) >= expires)
    return http::send_error(call.res, 403, "this link has expired");
  auto guard = call.ctx.db.lock();
  const auto row = documents::kept_document(call.ctx.db, call.params[0], std::nullopt, now);
  if (!row) return http::send_error(call.res, 404, kGone);
  call.res.set_header(
      "Content-Disposition",
      http::content_disposition(documents::disposition_of(*row, intent), row->filename));
  call.res.set_header("X-Content-Type-Options", "nosniff");
  call.res.set_header("Cache-Control", "private, no-store");
  call.res.set_header("Referrer-Policy", "no-referrer");
  call.res.status = 200;
  call.res.set_content(documents::document_content(call.ctx.db, row->document_id), row->media_type);
}

}  // namespace

void add_document_routes(http::Router& router) {
  router.add("POST", "/api/documents/([^/]+)/link", Access::signed_in, answer_link);
  router.add("GET", "/api/documents/([^/]+)/content", Access::anyone, serve_content);
}

}  // namespace orvia::gateway::routes
