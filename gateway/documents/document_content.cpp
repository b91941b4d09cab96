/*
 * Answers a signed document link with the document's content. The query parameters and signature
 * are checked first, then the expiry, and only then is the database locked and the document looked
 * up. A malformed, wrongly signed or expired link gets 403, a document that is not found 404.
 */
#include "documents/document_content.h"

#include <charconv>

#include "documents/document_links.h"
#include "documents/document_store.h"
#include "http/content_disposition.h"
#include "http/responses.h"

namespace orvia::gateway::documents {

void serve_content(const Context& ctx, std::string_view document_id, const http::Request& req,
                   http::Response& res) {
  const std::string intent_text = req.get_param_value("intent");
  const std::string expires_text = req.get_param_value("expires");
  std::int64_t expires = 0;
  const auto [end, error] =
      std::from_chars(expires_text.data(), expires_text.data() + expires_text.size(), expires);
  // The number must fill the whole parameter: "12x" stops early and is refused, as are empty or
  // overflowing values.
  const bool well_formed = (intent_text == "view" || intent_text == "download") &&
                           error == std::errc() && end == expires_text.data() + expires_text.size();
  // Other text also becomes download, but the next check refuses it before the signature is
  // tested.
  const Intent intent = intent_text == "view" ? Intent::view : Intent::download;
  if (!well_formed ||
      !valid_signature(ctx.signing_key, document_id, intent, expires, req.get_param_value("sig"))) {
    return http::send_error(res, 403, "this link is not valid");
  }
  const auto now = ctx.config.clock();
  // The expiry second itself is already too late.
  if (unix_seconds(now) >= expires) return http::send_error(res, 403, "this link has expired");
  auto guard = ctx.db.lock();
  const auto row = kept_document(ctx.db, document_id, std::nullopt, now);
  if (!row) return http::send_error(res, 404, kGoneError);
  res.set_header("Content-Disposition",
                 http::content_disposition(disposition_of(*row, intent), row->filename));
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cache-Control", "private, no-store");
  res.set_header("Referrer-Policy", "no-referrer");
  res.status = 200;
  res.set_content(document_content(ctx.db, row->document_id), row->media_type);
}

}  // namespace orvia::gateway::documents
