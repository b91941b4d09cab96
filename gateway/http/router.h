#pragma once

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "auth/session.h"
#include "context.h"
#include "http/message.h"

namespace orvia::gateway::http {

struct Call {
  const Request& req;
  Response& res;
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
// A request body may be as large as its route allows: the configured `max_body_bytes` unless the
// route names its own limit.
class Router {
 public:
  void add(std::string method, const std::string& pattern, Access access, Handler handler,
           std::optional<std::size_t> max_body_bytes = std::nullopt);
  void dispatch(const Request& req, Response& res, Context& ctx) const;
  // The body limit of the route a request with this method and path goes to.
  std::size_t body_limit(const Request& req, std::size_t default_limit) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Access access;
    Handler handler;
    std::optional<std::size_t> max_body_bytes;
  };
  // The route for the method and path, with the pattern's match; nullptr with the methods the
  // path does allow otherwise.
  const Route* find(const Request& req, std::smatch& match, std::string& allowed) const;

  std::vector<Route> routes_;
};

}  // namespace orvia::gateway::http
