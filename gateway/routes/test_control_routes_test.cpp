/*
 * Checks the /__test routes of a gateway over HTTP: that they are missing unless test_control is
 * set, and what faults, request log, seed and reset do once it is. Each test starts its own
 * RunningGateway, so none relies on what another set up. State is set through /__test, and its
 * effect is then mostly read from ordinary /api requests.
 */
#include <gtest/gtest.h>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

// The default options leave test_control off; reading and writing must both give 404, as an
// unknown path does.
TEST(TestControlRoutes, AbsentWithoutTheFlag) {
  RunningGateway gateway;
  auto http = gateway.client();
  for (const char* path : {"/__test/requests", "/__test/faults", "/__test/telemetry"}) {
    EXPECT_EQ(http.Get(path)->status, 404) << path;
  }
  EXPECT_EQ(
      http.Post("/__test/faults", R"({"path":"/api/*","status":500})", "application/json")->status,
      404);
  EXPECT_EQ(http.Post("/__test/reset", "{}", "application/json")->status, 404);
}

TEST(TestControlRoutes, FaultAnswersTheNextKMatchingRequestsOnly) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  const auto token = gateway.sign_in(kMemberOid);
  auto added =
      http.Post("/__test/faults",
                json{{"method", "GET"}, {"path", "/api/me*"}, {"status", 503}, {"count", 2}}.dump(),
                "application/json");
  ASSERT_EQ(added->status, 200);
  EXPECT_EQ(json_of(http.Get("/__test/faults"))["faults"].size(), 1u);

  EXPECT_EQ(http.Get("/api/network")->status, 200);  // not matched, not consumed
  // The path fits /api/me* but the method is POST, so the GET rule keeps its two uses and the
  // route's own 405 comes through.
  EXPECT_EQ(http.Post("/api/me", bearer(token), "{}", "application/json")->status, 405);
  // The wildcard also covers deeper paths: this request takes the first use, the next GET takes
  // the second, and the third is answered normally with 200.
  auto first = http.Get("/api/me/engagement", bearer(token));
  EXPECT_EQ(first->status, 503);
  EXPECT_TRUE(json_of(first)["error"].is_string());
  EXPECT_EQ(http.Get("/api/me", bearer(token))->status, 503);
  EXPECT_EQ(http.Get("/api/me", bearer(token))->status, 200);
  // A used-up rule leaves the list; it is not kept with a count of zero.
  EXPECT_TRUE(json_of(http.Get("/__test/faults"))["faults"].empty());

  // A delay-only rule answers normally, late.
  http.Post("/__test/faults", json{{"path", "/api/network"}, {"delayMs", 300}}.dump(),
            "application/json");
  // Taken after the rule is posted, so the measured time holds only the delayed request.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(http.Get("/api/network")->status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

  // A rule that names no path is refused.
  EXPECT_EQ(http.Post("/__test/faults", json{{"status", 500}}.dump(), "application/json")->status,
            400);
}

TEST(TestControlRoutes, RequestLogKeepsHeadersButNeverTheAuthorization) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  const auto token = gateway.sign_in(kMemberOid);
  // Empties the log so that the two requests below are entries 0 and 1; the size of 2 also means
  // that this DELETE is not logged.
  http.Delete("/__test/requests");
  auto headers = bearer(token);
  headers.emplace("X-Orvia-Session-Id", "session-1");
  http.Get("/api/me", headers);
  http.Get("/api/nowhere", headers);

  const auto log = json_of(http.Get("/__test/requests"))["requests"];
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["path"], "/api/me");
  EXPECT_EQ(log[0]["status"], 200);
  EXPECT_EQ(log[0]["headers"]["X-Orvia-Session-Id"], "session-1");
  EXPECT_EQ(log[1]["status"], 404);
  // Searches the text of the whole log, so the token would be found under any key, not just under
  // Authorization.
  EXPECT_EQ(log.dump().find(token), std::string::npos);
  EXPECT_FALSE(log[0]["headers"].contains("Authorization"));
}

TEST(TestControlRoutes, ResetRestoresTheSeedAndSeedAddsPeople) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  // The extra pair of braces makes people an array, here with one object in it.
  auto seeded = json_of(http.Post(
      "/__test/seed", json{{"people", {{{"displayName", "Gail Test"}, {"admin", true}}}}}.dump(),
      "application/json"));
  const auto oid = seeded["people"][0].get<std::string>();
  const auto token = gateway.sign_in(oid);
  EXPECT_EQ(json_of(http.Get("/api/me", bearer(token)))["capabilities"]["studioAdmin"], true);

  ASSERT_EQ(http.Post("/__test/reset", "{}", "application/json")->status, 200);
  EXPECT_EQ(http.Get("/api/me", bearer(token))->status, 401);  // the person is gone
  // Signing in after the reset shows that the seeded member is there, not just that the added
  // person went.
  const auto member = gateway.sign_in(kMemberOid);
  EXPECT_EQ(json_of(http.Get("/api/me", bearer(member)))["displayName"], "Ben Okafor");
}

}  // namespace
}  // namespace orvia::gateway::testing
