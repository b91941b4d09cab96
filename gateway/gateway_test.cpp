/*
 * Runs whole gateways on loopback ports and checks them from outside: state outlives a restart,
 * two unusable configurations make start() return an error, and the browser and CDN ports each
 * answer by their own rules. Tests that need a live server use RunningGateway, whose directory
 * holds the database and the served folders. The ones that expect an error call Gateway::start
 * directly and look for a phrase in its text.
 */
#include "gateway.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

TEST(Gateway, DataAndSessionsSurviveARestart) {
  RunningGateway gateway;
  const auto token = gateway.sign_in(kMemberOid);
  httplib::Headers headers = bearer(token);
  headers.emplace("X-Orvia-App", "board");
  ASSERT_EQ(
      gateway.client()
          .Put("/api/app-data/notes/kept", headers, R"({"value":{"n":1}})", "application/json")
          ->status,
      200);

  // The database holds the signing key.
  EXPECT_EQ(std::filesystem::status(gateway.dir() / "gateway.db").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The token was issued before this restart and is reused after it, so the reads below depend on
  // both the key and the rows coming back from disk.
  gateway.restart();

  // Same signing key, same rows.
  auto kept = gateway.client().Get("/api/app-data/notes/kept", headers);
  // A request that failed in transport has no response to read, so the result is tested before its
  // status.
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->status, 200);
  EXPECT_EQ(json_of(kept)["value"], (json{{"n", 1}}));
  EXPECT_EQ(json_of(gateway.client().Get("/api/people", bearer(token)))["people"].size(), 5u);
}

TEST(Gateway, TestControlIsRefusedOffLoopback) {
  Config config;
  config.host = "0.0.0.0";
  config.test_control = true;
  auto started = Gateway::start(config);
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().find("loopback"), std::string::npos);
}

TEST(Gateway, ASecondGatewayCannotListenOnATakenPort) {
  RunningGateway first;
  Config config;
  // This port is already held by the first gateway's CDN listener; the others are 0, so they do
  // not collide.
  config.port = first.cdn_port();
  config.browser_port = 0;
  config.cdn_port = 0;
  config.artifact_port = 0;
  config.db_path = first.dir() / "second.db";
  auto second = Gateway::start(std::move(config));
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().find("cannot listen"), std::string::npos);
}

TEST(Gateway, ServesTheBrowserBuildAndTheCdnOnTheirOwnPorts) {
  RunningGateway gateway;
  // Each temporary stream closes at the end of its statement, so the files are complete before the
  // first request.
  std::ofstream(gateway.dir() / "browser" / "index.html") << "<html>root</html>";
  std::ofstream(gateway.dir() / "browser" / "chat" / "main.js") << "export {};";
  std::ofstream(gateway.dir() / "cdn" / "lib.js") << "export const x = 1;";

  httplib::Client browser("127.0.0.1", gateway.browser_port());
  auto script = browser.Get("/chat/main.js", {{"Accept-Encoding", "br, gzip"}});
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // Compressing per request at the encoder's top quality took seconds for the chat bundle.
  EXPECT_FALSE(script->has_header("Content-Encoding"));
  EXPECT_EQ(script->body, "export {};");
  // In the build, chat is a directory, yet the route must give the root page directly, without a
  // redirect to a trailing slash.
  auto route = browser.Get("/chat");
  EXPECT_EQ(route->status, 200);
  EXPECT_EQ(route->body, "<html>root</html>");
  EXPECT_FALSE(route->has_header("Location"));
  EXPECT_EQ(browser.Get("/chat/gone.js")->status, 404);
  EXPECT_EQ(browser.Post("/index.html", "", "text/plain")->status, 405);

  httplib::Client cdn("127.0.0.1", gateway.cdn_port());
  auto lib = cdn.Get("/lib.js");
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->status, 200);
  EXPECT_EQ(lib->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(cdn.Get("/elsewhere")->status, 404);  // no HTML fallback on the CDN
}

}  // namespace
}  // namespace orvia::gateway::testing
