#pragma once

#include <string>

#include "http/message.h"

namespace orvia::gateway::http {

// Cross-origin access for the app-private origin and the browser build's origin only.
class CorsPolicy {
 public:
  explicit CorsPolicy(std::string browser_origin);
  bool allows(const std::string& origin) const;
  // Echoes an allowed Origin; always marks the answer as varying by Origin.
  void decorate(const Request& req, Response& res) const;
  // OPTIONS: 204 with the methods and headers the clients send, or 403 for other origins.
  void preflight(const Request& req, Response& res) const;

 private:
  std::string browser_origin_;
};

}  // namespace orvia::gateway::http
