#pragma once

#include <httplib.h>

#include <string>

namespace orvia::gateway::http {

// Cross-origin access for the app-private origin and the browser build's origin only.
class CorsPolicy {
 public:
  explicit CorsPolicy(std::string browser_origin);
  bool allows(const std::string& origin) const;
  // Echoes an allowed Origin; always marks the answer as varying by Origin.
  void decorate(const httplib::Request& req, httplib::Response& res) const;
  // OPTIONS: 204 with the methods and headers the clients send, or 403 for other origins.
  void preflight(const httplib::Request& req, httplib::Response& res) const;

 private:
  std::string browser_origin_;
};

}  // namespace orvia::gateway::http
