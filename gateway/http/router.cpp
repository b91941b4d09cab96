/*
 * Finds the first route, in the order of adding, whose pattern and method both fit, checks the
 * caller as that route demands and runs its handler. Methods of routes that fit by path alone are
 * collected on the way, which is how the end of the loop tells 405 from 404.
 */
#include "http/router.h"

#include "http/responses.h"

namespace orvia::gateway::http {

void Router::add(std::string method, const std::string& pattern, Access access, Handler handler) {
  routes_.push_back({std::move(method), std::regex(pattern), access, std::move(handler)});
}

void Router::dispatch(const httplib::Request& req, httplib::Response& res, Context& ctx) const {
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  std::string allowed;
  for (const auto& route : routes_) {
    std::smatch match;
    if (!std::regex_match(req.path, match, route.pattern)) continue;
    if (route.method != method) {
      allowed += allowed.empty() ? route.method : ", " + route.method;
      continue;
    }
    Call call{req, res, ctx, {}, std::nullopt};
    // Group 0 is the whole path, so the parameters start at 1.
    for (std::size_t i = 1; i < match.size(); ++i) call.params.push_back(match[i].str());
    if (route.access != Access::own_token) {
      auto identity = auth::authenticate(ctx, req);
      if (!identity) return send_error(res, 401, "unauthorized");
      call.user = std::move(*identity);
      // A missing user is still acceptable for Access::anyone; a failed authentication has already
      // been answered above.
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
