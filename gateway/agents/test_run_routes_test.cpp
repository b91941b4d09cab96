/*
 * Drives the test-run routes over HTTP against a running gateway, signed in as one member. A
 * typical test saves an agent with a draft, builds a body whose hash matches that draft, posts it
 * and checks the answer. Within a test, later steps rely on the runs and drafts that earlier ones
 * left behind, so their order matters.
 */
#include <gtest/gtest.h>

#include "agents/canonical_json.h"
#include "agents/testing/agents_api.h"
#include "auth/secrets.h"

namespace orvia::gateway::agents::testing {
namespace {

// SetUp gives every test its own gateway and client, so the runs left open by one test do not
// count against the limits in another.
class TestRunRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    gateway_ = std::make_unique<gateway::testing::RunningGateway>();
    member_ = std::make_unique<AgentsApi>(*gateway_, gateway_->sign_in(kMemberOid));
  }

  // A saved agent with a draft, as the editor leaves it before a test.
  json saved_agent(const json& draft, json fields = json::object()) const {
    const auto agent = member_->create(std::move(fields));
    const auto saved =
        member_->send("PUT", "/chat/agents/" + agent["id"].get<std::string>() + "/draft", draft);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(saved.status, 200) << saved.text;
    // Returned from the save's answer and not from the creation, so it carries the version that
    // draft_hash has to cover.
    return saved.body["agent"];
  }
  // The hash the studio sends: over the saved agent's draft and version, in canonical JSON.
  static std::string draft_hash(const json& agent) {
    // The draft goes through text to get from the tests' json type to the Json that canonical_hash
    // is given.
    return *canonical_hash(Json{{"draft", Json::parse(agent["draft"].dump())},
                                {"version", agent["version"].get<int>()}});
  }
  // The default key is drawn anew on each call, so two calls make two separate tests; to retry
  // one, send the same body again.
  static json test_body(const json& agent, const std::string& mode,
                        const std::string& key = auth::random_uuid()) {
    return {{"expectedDraftHash", draft_hash(agent)},
            {"mode", mode},
            {"inputs", json::object()},
            {"operationKey", key}};
  }
  Answer start(const json& agent, const json& body) const {
    return member_->post("/chat/agents/" + agent["id"].get<std::string>() + "/test-runs", body);
  }

  // Declared before member_ and so destroyed after it: the client goes away while the gateway
  // still exists.
  std::unique_ptr<gateway::testing::RunningGateway> gateway_;
  std::unique_ptr<AgentsApi> member_;
};

TEST_F(TestRunRoutes, ATestRunsTheSavedDraftAndARetryGetsTheSameTest) {
  const auto agent =
      saved_agent({{"instructions", "Try the new wording."}, {"toolScope", {{"mode", "none"}}}});
  // Kept in a variable because the retry below must repeat the operation key.
  const auto body = test_body(agent, "fixture");
  const auto first = start(agent, body);
  ASSERT_EQ(first.status, 202) << first.text;
  const auto run = first.body["run"];
  EXPECT_EQ(run["agentId"], agent["id"]);
  EXPECT_EQ(run["mode"], "fixture");
  EXPECT_EQ(run["behaviorHash"].get<std::string>().size(), 64u);
  EXPECT_EQ(run["draftVersion"], agent["version"]);
  EXPECT_EQ(run["matchesCurrentDraft"], true);
  EXPECT_TRUE(run["threadId"].is_null());

  // The same operation key and body: the same test, not a second one.
  const auto again = start(agent, body);
  EXPECT_EQ(again.status, 202);
  EXPECT_EQ(again.body["run"]["runId"], run["runId"]);
  json other = body;
  // Only the mode differs, which is enough to change the request digest. The conflict is found
  // before the mode is held against the draft's tools.
  other["mode"] = "connected";
  const auto conflict = start(agent, other);
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(conflict.body["code"], "draft_test_operation_conflict");

  const auto path = "/chat/agents/" + agent["id"].get<std::string>() + "/test-runs/";
  // Waits for the run to settle first, so the status checks below do not race with it.
  const auto ended = member_->settled_run(run["runId"]);
  EXPECT_EQ(ended["status"], "succeeded");
  const auto latest = member_->get(path + "latest");
  ASSERT_EQ(latest.status, 200);
  EXPECT_EQ(latest.body["run"]["runId"], run["runId"]);
  EXPECT_EQ(latest.body["run"]["revisionId"], run["revisionId"]);
  EXPECT_EQ(latest.body["run"]["status"], "succeeded");

  // Saving the draft again leaves the test behind it.
  member_->send("PUT", "/chat/agents/" + agent["id"].get<std::string>() + "/draft",
                json{{"instructions", "Newer wording."}, {"toolScope", {{"mode", "none"}}}});
  // Reads the same test after the save: its stored hash no longer matches, and the agent's version
  // is one higher than when the test began.
  const auto read = member_->get(path + run["runId"].get<std::string>()).body["run"];
  EXPECT_EQ(read["matchesCurrentDraft"], false);
  EXPECT_EQ(read["currentDraftVersion"], agent["version"].get<int>() + 1);

  // Tests stay out of the run log and the summaries.
  EXPECT_TRUE(member_->get("/chat/agents/" + agent["id"].get<std::string>() + "/runs")
                  .body["runs"]
                  .empty());
}

// The refusals come first and the valid start last. If a refused request had stored a run, that
// start would be answered with draft_test_in_flight.
TEST_F(TestRunRoutes, RefusesAStaleDraftAndAFixtureWithTools) {
  const auto agent = saved_agent({{"toolAllowlist", {"jira_search_issues"}}});
  json stale = test_body(agent, "connected");
  // Well formed but wrong, so it passes the format check and reaches the comparison with the saved
  // draft.
  stale["expectedDraftHash"] = std::string(64, 'a');
  const std::tuple<json, int, const char*> cases[] = {
      {stale, 409, "draft_changed"},
      {test_body(agent, "fixture"), 409, "draft_test_fixture_unavailable"},
  };
  for (const auto& [body, status, code] : cases) {
    const auto answer = start(agent, body);
    EXPECT_EQ(answer.status, status) << answer.text;
    EXPECT_EQ(answer.body["code"], code);
  }
  // Fails the format check, which answers 400 before the agent is looked up.
  json bad_key = test_body(agent, "connected", "not-a-uuid");
  EXPECT_EQ(start(agent, bad_key).status, 400);
  EXPECT_EQ(start(agent, test_body(agent, "connected")).status, 202);
  EXPECT_EQ(
      member_->get("/chat/agents/" + agent["id"].get<std::string>() + "/test-runs/latest").status,
      200);
}

TEST_F(TestRunRoutes, OneTestInFlightPerAgentAndThreeInAll) {
  // A connected test of a tool that asks waits for its approval, so it stays in flight.
  std::vector<json> agents;
  // One more agent than the limit. An agent takes one run at a time, so three agents fill the
  // places and the fourth meets the capacity check with no run of its own in the way.
  for (int i = 0; i < 4; ++i) {
    agents.push_back(
        saved_agent({{"toolAllowlist", {"jira_create_issue"}}, {"approvalMode", "ask"}}));
  }
  std::vector<std::string> runs;
  for (int i = 0; i < 3; ++i) {
    const auto started = start(agents[i], test_body(agents[i], "connected"));
    ASSERT_EQ(started.status, 202) << started.text;
    runs.push_back(started.body["run"]["runId"]);
    // A run in needs_attention still counts as open, so each of these keeps its place.
    EXPECT_EQ(member_->settled_run(runs.back())["status"], "needs_attention");
  }
  // Both limits apply to this agent now. The check per agent comes first, so the answer is 409 and
  // not 429.
  const auto in_flight = start(agents[0], test_body(agents[0], "connected"));
  EXPECT_EQ(in_flight.status, 409);
  EXPECT_EQ(in_flight.body["code"], "draft_test_in_flight");
  const auto full = start(agents[3], test_body(agents[3], "connected"));
  EXPECT_EQ(full.status, 429);
  EXPECT_EQ(full.body["code"], "draft_test_capacity");

  // Stopping one frees a place.
  const auto stopped = member_->post("/chat/agent-runs/" + runs[0] + "/cancel");
  EXPECT_EQ(stopped.body["cancelled"], true);
  EXPECT_EQ(stopped.body["status"], "failed");
  EXPECT_EQ(start(agents[3], test_body(agents[3], "connected")).status, 202);
}

TEST_F(TestRunRoutes, InputsAreCheckedAgainstTheDraftsSchema) {
  // The schema is given when the agent is created and the draft sets only the tool scope, so the
  // tested config has to draw on both.
  const auto agent =
      saved_agent({{"toolScope", {{"mode", "none"}}}},
                  {{"inputSchema",
                    {{"type", "object"},
                     {"properties", {{"topic", {{"type", "string"}, {"maxLength", 10}}}}},
                     {"required", {"topic"}}}}});
  auto body = test_body(agent, "fixture");
  const auto missing = start(agent, body);
  EXPECT_EQ(missing.status, 400);
  EXPECT_EQ(missing.body["fields"], json({{{"field", "topic"}, {"message", "required"}}}));
  // The refused request stored no run, so its key was still free; a new one makes this a request
  // of its own.
  body["operationKey"] = auth::random_uuid();
  body["inputs"] = {{"topic", "pricing"}};
  const auto started = start(agent, body);
  ASSERT_EQ(started.status, 202) << started.text;
  EXPECT_EQ(started.body["run"]["inputs"], json({{"topic", "pricing"}}));
  // The schema comes back from the stored revision, so this also shows that the revision kept it.
  EXPECT_EQ(started.body["run"]["inputSchema"]["properties"]["topic"]["maxLength"], 10);
}

}  // namespace
}  // namespace orvia::gateway::agents::testing
