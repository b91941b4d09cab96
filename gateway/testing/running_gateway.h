#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "gateway.h"

namespace orvia::gateway::testing {

inline constexpr const char* kAdminOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c01";
inline constexpr const char* kMemberOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02";
inline constexpr const char* kDepartedOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c06";

struct GatewayOptions {
  bool test_control = false;
  std::int64_t token_ttl_seconds = 3600;
  double token_rate = 200;
  std::chrono::milliseconds stream_keep_alive{15000};
  std::size_t max_body_bytes = 64 * 1024;
  http::ServerLimits limits = {};
};

// A gateway on free loopback ports over a database in its own temporary directory, with a
// clock the test can move forward.
class RunningGateway {
 public:
  explicit RunningGateway(GatewayOptions options = {});
  ~RunningGateway();

  httplib::Client client() const;
  int port() const { return gateway_->port(); }
  int listen_backlog() const { return gateway_->listen_backlog(); }
  int browser_port() const { return gateway_->browser_port(); }
  int cdn_port() const { return gateway_->cdn_port(); }
  int artifact_port() const { return gateway_->artifact_port(); }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path db_path() const { return dir_ / "gateway.db"; }

  // Signs in through the sign-in page and the code exchange, as a browser would.
  std::string sign_in(const std::string& oid) const;
  void advance(std::chrono::seconds by) { offset_->fetch_add(by.count()); }
  // Stops and starts again on the same database file.
  void restart();
  // Stops it; start() starts it again on the same database file.
  void stop();
  void start();

 private:
  GatewayOptions options_;
  std::filesystem::path dir_;
  std::shared_ptr<std::atomic<std::int64_t>> offset_;
  std::unique_ptr<Gateway> gateway_;
};

httplib::Headers bearer(const std::string& token);
nlohmann::json json_of(const httplib::Result& result);
// The value of a query parameter in a URL, or "" when it is absent.
std::string query_param(const std::string& url, const std::string& name);

}  // namespace orvia::gateway::testing
