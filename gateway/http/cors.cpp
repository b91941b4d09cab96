/*
 * Decides which origins may read answers across origins and writes the matching headers. Ordinary
 * answers need only decorate(); preflight() turns away unlisted origins and otherwise builds on
 * decorate().
 */
#include "http/cors.h"

#include "config.h"
#include "http/responses.h"

namespace orvia::gateway::http {

CorsPolicy::CorsPolicy(std::string browser_origin) : browser_origin_(std::move(browser_origin)) {}

bool CorsPolicy::allows(const std::string& origin) const {
  // Compares whole strings, so a different scheme or port is a different origin.
  return origin == kAppOrigin || origin == browser_origin_;
}

void CorsPolicy::decorate(const Request& req, Response& res) const {
  if (!res.has_header("Vary")) res.set_header("Vary", "Origin");
  const auto origin = req.get_header_value("Origin");
  // An allow header that is already set wins, such as a wildcard.
  if (allows(origin) && !res.has_header("Access-Control-Allow-Origin")) {
    res.set_header("Access-Control-Allow-Origin", origin);
    // A page resumes a cut-off turn by the id this header names; unlisted, a browser hides it.
    res.set_header("Access-Control-Expose-Headers", "X-Orvia-Turn-Id");
  }
}

void CorsPolicy::preflight(const Request& req, Response& res) const {
  const auto origin = req.get_header_value("Origin");
  // A request that names no Origin is not refused here; the 403 is for a named origin that is not
  // allowed.
  if (!origin.empty() && !allows(origin)) {
    res.set_header("Vary", "Origin");
    send_error(res, 403, "origin not allowed");
    return;
  }
  decorate(req, res);
  res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  res.set_header("Access-Control-Allow-Headers",
                 "Authorization, Content-Type, X-Orvia-Session-Id, X-Orvia-App, Last-Event-ID, "
                 "X-Attachment-Filename");
  // Lets a browser reuse the preflight result for ten minutes.
  res.set_header("Access-Control-Max-Age", "600");
  res.status = 204;
}

}  // namespace orvia::gateway::http
