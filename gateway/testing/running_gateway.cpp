/*
 * Starts a gateway for a test on free ports over a fresh temporary directory, and supplies the
 * HTTP helpers to talk to it. The directory and the clock offset belong to the fixture, so the
 * database and the advanced time survive a stop and start. Ports are requested anew at each start,
 * so a client made before a restart should not be reused. sign_in goes through the login page, the
 * redirect's code and the exchange to obtain a session token.
 */
#include "testing/running_gateway.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace orvia::gateway::testing {

namespace {

std::filesystem::path fresh_directory() {
  std::random_device random;
  auto dir = std::filesystem::temp_directory_path() /
             ("orvia-gateway-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(dir / "browser" / "chat");
  std::filesystem::create_directories(dir / "cdn");
  return dir;
}

}  // namespace

RunningGateway::RunningGateway(GatewayOptions options)
    : options_(options),
      dir_(fresh_directory()),
      offset_(std::make_shared<std::atomic<std::int64_t>>(0)) {
  start();
}

RunningGateway::~RunningGateway() {
  // The gateway is destroyed first, so it is gone before its database directory is deleted. The
  // error code keeps a failed removal from throwing out of the destructor.
  gateway_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void RunningGateway::start() {
  Config config;
  // Port 0 lets the system choose a free port; the accessors report the ones in use.
  config.port = 0;
  config.browser_port = 0;
  config.cdn_port = 0;
  config.artifact_port = 0;
  config.db_path = db_path();
  config.browser_dir = dir_ / "browser";
  config.cdn_dir = dir_ / "cdn";
  config.test_control = options_.test_control;
  config.token_ttl_seconds = options_.token_ttl_seconds;
  config.token_rate = options_.token_rate;
  config.stream_keep_alive = options_.stream_keep_alive;
  config.max_body_bytes = options_.max_body_bytes;
  config.http_limits = options_.limits;
  // The clock shares ownership of the offset, so advance() reaches a gateway that is already
  // running. An offset of 5 makes it see the present time plus five seconds.
  config.clock = [offset = offset_] {
    return std::chrono::system_clock::now() + std::chrono::seconds(offset->load());
  };
  auto started = Gateway::start(std::move(config));
  if (!started) throw std::runtime_error(started.error());
  gateway_ = std::move(*started);
}

void RunningGateway::restart() {
  stop();
  start();
}

void RunningGateway::stop() { gateway_.reset(); }

httplib::Client RunningGateway::client() const {
  httplib::Client client("127.0.0.1", gateway_->port());
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(std::chrono::seconds(10));
  return client;
}

std::string RunningGateway::sign_in(const std::string& oid) const {
  const std::string redirect = "http://127.0.0.1:5123/callback/0123456789abcdef0123456789abcdef";
  auto http = client();
  auto page = http.Get("/auth/login?redirect_uri=" + httplib::detail::encode_query_param(redirect));
  EXPECT_TRUE(page && page->status == 200);
  auto chosen = http.Post("/auth/login", httplib::Params{{"redirect_uri", redirect}, {"oid", oid}});
  EXPECT_TRUE(chosen && chosen->status == 303);
  if (!chosen) return {};
  // The client does not follow redirects by default, so the code can be read from the 303 answer
  // itself.
  const auto code = query_param(chosen->get_header_value("Location"), "code");
  auto exchanged =
      http.Post("/auth/exchange", nlohmann::json{{"code", code}}.dump(), "application/json");
  EXPECT_TRUE(exchanged && exchanged->status == 200);
  return json_of(exchanged).value("token", "");
}

httplib::Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

nlohmann::json json_of(const httplib::Result& result) {
  if (!result) return nullptr;
  // A body that is not JSON gives a discarded value instead of an exception.
  return nlohmann::json::parse(result->body, nullptr, false);
}

std::string query_param(const std::string& url, const std::string& name) {
  const auto mark = url.find('?');
  if (mark == std::string::npos) return {};
  httplib::Params params;
  // For "/cb?code=a#x" this parses "code=a". Without a '#', the count runs past the end and substr
  // takes the whole rest.
  httplib::detail::parse_query_text(url.substr(mark + 1, url.find('#') - mark - 1), params);
  const auto found = params.find(name);
  return found == params.end() ? std::string() : found->second;
}

}  // namespace orvia::gateway::testing
