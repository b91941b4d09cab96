/*
 * Drives the telemetry routes of a live gateway over HTTP, then reads back what was stored through
 * a test-control endpoint. Each test starts its own gateway, signs in for a session token and
 * posts both valid bodies and ones that must be refused. The stored counts are checked last, so a
 * refused post that still left something behind fails the test too. In the first test the order of
 * the posts matters, because the stored records are compared by position.
 */
#include <gtest/gtest.h>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

// Records differ only in their session id, so a stored copy can be compared as a whole value.
json hook_record(const std::string& session) {
  return {{"session_id", session},
          {"ts", "2026-02-01T10:00:00.000Z"},
          {"runtime", {{"name", "claude_code"}}},
          {"model", "model-x"},
          {"tokens", {{"input", 10}, {"output", 5}, {"cache_read", 0}, {"cache_creation", 0}}},
          {"tool_calls", 2},
          {"skills_invoked", json::array()}};
}

TEST(TelemetryRoutes, HookPostsWithTheTelemetryTokenAndRecordsAreKept) {
  RunningGateway gateway({.test_control = true});
  // A client per call: the gateway restarts on new ports below.
  const auto issue = [&](const std::string& session_token) {
    auto answer =
        gateway.client().Post("/v1/telemetry/token", bearer(session_token), "", "application/json");
    // No answer, or a status other than 200, becomes an empty string, which the emptiness checks
    // below catch.
    return answer && answer->status == 200 ? json_of(answer)["token"].get<std::string>() : "";
  };
  const auto ingest = [&](const std::string& token, const json& body) {
    return gateway.client()
        .Post("/v1/telemetry/client", bearer(token), body.dump(), "application/json")
        ->status;
  };
  const auto session = gateway.sign_in(kMemberOid);
  const auto telemetry_token = issue(session);
  ASSERT_FALSE(telemetry_token.empty());

  const json body = {{"sessions", {hook_record("s-1")}}};
  EXPECT_EQ(ingest(telemetry_token, body), 200);
  EXPECT_EQ(ingest(session, body), 401);  // a session token is not a telemetry token
  EXPECT_EQ(ingest("", body), 401);
  EXPECT_EQ(ingest(telemetry_token, {{"sessions", json::array()}}), 400);
  // This record has no session id and carries a number where the token counts belong.
  EXPECT_EQ(ingest(telemetry_token, {{"sessions", {{{"tokens", 1}}}}}), 400);

  // The studio asks again on every page load: the token the hook already holds stays the live
  // one, also across a restart, and every person has a token of their own.
  gateway.advance(std::chrono::seconds(5));
  // The clock has moved five seconds, so a token newly made from the current time would differ
  // here.
  EXPECT_EQ(issue(session), telemetry_token);
  gateway.restart();
  EXPECT_EQ(issue(session), telemetry_token);
  EXPECT_EQ(ingest(telemetry_token, {{"sessions", {hook_record("s-2")}}}), 200);
  const auto admin_token = issue(gateway.sign_in(kAdminOid));
  EXPECT_FALSE(admin_token.empty());
  EXPECT_NE(admin_token, telemetry_token);

  const auto stored = json_of(gateway.client().Get("/__test/telemetry"))["sessions"];
  // One record from before the restart and one from after it; the four refused posts add nothing.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["oid"], kMemberOid);
  EXPECT_EQ(stored[0]["record"], hook_record("s-1"));
  EXPECT_EQ(stored[1]["record"]["session_id"], "s-2");
}

TEST(TelemetryRoutes, EnrollmentReportsAreValidatedAndKept) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  const auto session = gateway.sign_in(kMemberOid);
  const json report = {{"ts", "2026-02-01T10:00:00.000Z"},
                       {"runtime", {{"name", "claude_code"}}},
                       {"companion_version", "0.1.0"},
                       {"os", "linux"},
                       {"state", "installed"},
                       {"otel_configured", false},
                       {"hook_installed", true}};
  const auto enroll = [&](const json& body) {
    return http.Post("/v1/telemetry/enroll", bearer(session), body.dump(), "application/json")
        ->status;
  };
  EXPECT_EQ(enroll(report), 200);
  // Only the state differs from the accepted report, so the 400 can be put down to that field.
  auto wrong_state = report;
  wrong_state["state"] = "maybe";
  EXPECT_EQ(enroll(wrong_state), 400);
  // Neither this post nor the next sends an Authorization header.
  EXPECT_EQ(http.Post("/v1/telemetry/enroll", report.dump(), "application/json")->status, 401);
  EXPECT_EQ(http.Post("/v1/telemetry/token", "", "application/json")->status, 401);

  const auto stored = json_of(http.Get("/__test/telemetry"))["enrollments"];
  // Of the three enrollment posts, answered 200, 400 and 401, only the first is kept.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["state"], "installed");
  EXPECT_EQ(stored[0]["report"], report);
}

}  // namespace
}  // namespace orvia::gateway::testing
