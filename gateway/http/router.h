#pragma once

#include <httplib.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "auth/session.h"
#include "context.h"

namespace orvia::gateway::http {

struct Call {
  const httplib::Request& req;
  httplib::Response& res;
  Context& ctx;
  std::vector<std::string> params;  // the route pattern's capture groups, in order
  std::optional<auth::Identity> user;

  const auth::Identity& me() const { return *user; }
};

using Handler = std::function<void(Call&)>;

enum class Access {
  anyone,     // no token needed; a token that is sent must still be valid
  signed_in,  // 401 without a valid session token
  own_token,  // the handler checks its own credential (telemetry ingest)
};

// Method-and-path routing with 404 for unknown paths and 405 for known paths with another method.
// A request body larger than its route allows (the configured `max_body_bytes` unless the route
// names its own limit) is refused with 413.
class Router {
 public:
  void add(std::string method, const std::string& pattern, Access access, Handler handler,
           std::optional<std::size_t> max_body_bytes = std::nullopt);
  void dispatch(const httplib::Request& req, httplib::Response& res, Context& ctx) const;
  // The largest body any route accepts: what the server has to read before routing.
  std::size_t largest_body(std::size_t default_limit) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Access access;
    Handler handler;
    std::optional<std::size_t> max_body_bytes;
  };
  std::vector<Route> routes_;
};

}  // namespace orvia::gateway::http
