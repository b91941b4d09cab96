/*
 * Matches a request against the routes in the order they were added, checks its session as the
 * route asks, and calls the handler. find does the matching for both body_limit and dispatch, so
 * the limit comes from the same route that later handles the request.
 */
#include "http/router.h"

#include "http/responses.h"

namespace orvia::gateway::http {

void Router::add(std::string method, const std::string& pattern, Access access, Handler handler,
                 std::optional<std::size_t> max_body_bytes) {
  // std::regex throws on an invalid pattern, so a bad route fails when it is added.
  routes_.push_back(
      {std::move(method), std::regex(pattern), access, std::move(handler), max_body_bytes});
}

const Router::Route* Router::find(const Request& req, std::smatch& match,
                                  std::string& allowed) const {
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  for (const auto& route : routes_) {
    // The whole path has to match. The match points into req.path, so the request must outlive it.
    if (!std::regex_match(req.path, match, route.pattern)) continue;
    if (route.method == method) return &route;
    // For a PUT to a path with GET and POST routes, this collects "GET, POST" for the Allow
    // header.
    allowed += allowed.empty() ? route.method : ", " + route.method;
  }
  return nullptr;
}

std::size_t Router::body_limit(const Request& req, std::size_t default_limit) const {
  std::smatch match;
  std::string allowed;
  const Route* route = find(req, match, allowed);
  return route == nullptr ? default_limit : route->max_body_bytes.value_or(default_limit);
}

void Router::dispatch(const Request& req, Response& res, Context& ctx) const {
  std::smatch match;
  std::string allowed;
  if (const Route* found = find(req, match, allowed)) {
    const Route& route = *found;
    Call call{req, res, ctx, {}, std::nullopt};
    // Group 0 is the whole path and is skipped. A group that took no part adds an empty string,
    // keeping later positions fixed.
    for (std::size_t i = 1; i < match.size(); ++i) call.params.push_back(match[i].str());
    if (route.access != Access::own_token) {
      auto identity = auth::authenticate(ctx, req);
      if (!identity) return send_error(res, 401, "unauthorized");
      call.user = std::move(*identity);
      if (route.access == Access::signed_in && !call.user) {
        return send_error(res, 401, "unauthorized");
      }
    }
    return route.handler(call);
  }
  if (allowed.empty()) return send_error(res, 404, "not found");
  res.set_header("Allow", allowed);
  send_error(res, 405, "method not allowed");
}

}  // namespace orvia::gateway::http
