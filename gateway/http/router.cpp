#include "http/router.h"

#include <algorithm>

#include "http/responses.h"

namespace orvia::gateway::http {

void Router::add(std::string method, const std::string& pattern, Access access, Handler handler,
                 std::optional<std::size_t> max_body_bytes) {
  routes_.push_back(
      {std::move(method), std::regex(pattern), access, std::move(handler), max_body_bytes});
}

std::size_t Router::largest_body(std::size_t default_limit) const {
  std::size_t largest = default_limit;
  for (const auto& route : routes_) largest = std::max(largest, route.max_body_bytes.value_or(0));
  return largest;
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
    if (req.body.size() > route.max_body_bytes.value_or(ctx.config.max_body_bytes)) {
      return send_error(res, 413, status_error_text(413));
    }
    Call call{req, res, ctx, {}, std::nullopt};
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
