/*
 * Tests the flow routes end to end, as HTTP calls to a running gateway made by one member and one
 * admin. Most tests follow one path: create a flow, save its draft, publish the saved version,
 * then activate or run the revision that comes back. Each accepted save raises the draft version
 * by one, so the expectedVersion numbers in a test depend on the order of its saves. Flows, runs
 * and clock moves stay in the gateway between the tests of a suite, so checks look for their own
 * ids, not for totals. The second fixture adds helpers that start runs and poll them until they
 * settle.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "agents/testing/agents_api.h"

namespace orvia::gateway::flows {
namespace {

using agents::testing::AgentsApi;
using agents::testing::Answer;
using agents::testing::json;
using gateway::testing::kAdminOid;
using gateway::testing::kMemberOid;

// The 200-character limit is what the publishing tests work around: a flow input of up to 3,000
// characters cannot be bound to this topic, one of up to 100 can.
const json kTopicSchema = {{"type", "object"},
                           {"properties", {{"topic", {{"type", "string"}, {"maxLength", 200}}}}},
                           {"required", {"topic"}},
                           {"additionalProperties", false}};
// The summary is optional. The empty list is spelled json::array() because an empty pair of braces
// would not make a JSON array.
const json kSummarySchema = {
    {"type", "object"},
    {"properties", {{"summary", {{"type", "string"}, {"maxLength", 200}}}}},
    {"required", json::array()},
    {"additionalProperties", false}};

// The gateway and both clients are static, so one set serves every test of a suite, and a test
// must cope with what earlier ones left behind.
class FlowRoutes : public ::testing::Test {
 protected:
  // Runs once before the first test of a suite. FlowRuns inherits it and is a suite of its own, so
  // it gets a new gateway with its own data and clock.
  static void SetUpTestSuite() {
    // Tokens outlive the clock moves of the schedule tests.
    gateway_ = new gateway::testing::RunningGateway(
        {.test_control = true, .token_ttl_seconds = 30 * 24 * 3600});
    // The clients are built on the running gateway and sign in through it, so it has to exist
    // first.
    member_ = new AgentsApi(*gateway_, gateway_->sign_in(kMemberOid));
    admin_ = new AgentsApi(*gateway_, gateway_->sign_in(kAdminOid));
  }
  static void TearDownTestSuite() {
    // Reverse order of the setup: the clients were built on the gateway, so they go before it.
    delete admin_;
    delete member_;
    delete gateway_;
  }

  // A published agent of `who` taking a required `topic` and giving `summary`; its revision id.
  static std::string published_revision(const AgentsApi& who, const std::string& visibility) {
    // The agent is created already published, so its revision can be read straight away without a
    // publish call.
    const auto agent = who.create({{"name", "Researcher"},
                                   {"status", "published"},
                                   {"visibility", visibility},
                                   {"inputSchema", kTopicSchema},
                                   {"outputSchema", kSummarySchema}});
    const auto revision =
        who.get("/chat/agents/" + agent["id"].get<std::string>() + "/published-revision");
    // EXPECT, not ASSERT: the fatal assertions of GoogleTest return without a value, so they do
    // not compile in a function that returns one.
    EXPECT_EQ(revision.status, 200) << revision.text;
    return revision.body["revision"]["revisionId"];
  }

  // Uses a new operation key on each call, so two flows of the same name are still two flows. The
  // draft starts at version 1, which is why a test's first save expects 1.
  static json create_flow(const std::string& name = "Morning digest") {
    const auto answer =
        member_->post("/chat/flows", {{"name", name}, {"operationKey", fresh_key()}});
    EXPECT_EQ(answer.status, 201) << answer.text;
    return answer.body["flow"];
  }
  // Gives a different well-formed UUID on each call: 24 fixed characters and a 12-digit counter
  // make 36, and the buffer's 37th holds the terminating null. The first key ends in 000000000001.
  // The counter is never reset, so keys do not repeat across suites either.
  static std::string fresh_key() {
    static int count = 0;
    char key[37];
    std::snprintf(key, sizeof key, "5e1f0c2a-0000-4000-8000-%012d", ++count);
    return key;
  }

  // With no rest this is the flow itself; otherwise rest starts with its own slash, as in
  // "/draft".
  static std::string path(const json& flow, const std::string& rest = "") {
    return "/chat/flows/" + flow["id"].get<std::string>() + rest;
  }

  // The smallest flow that can run: one agent node that is also the entry, with no edges. The
  // inputs bind each agent input to a literal or to a path in the flow's own input, which
  // input_schema describes. The id step-1 is also used by the layout in save and by the checks on
  // reported issues.
  static json one_step(const std::string& revision_id, json inputs,
                       json input_schema = json::object()) {
    return {{"schemaVersion", 1},
            {"entryNodeId", "step-1"},
            {"inputSchema", std::move(input_schema)},
            {"nodes",
             {{{"id", "step-1"},
               {"kind", "agent"},
               {"revisionId", revision_id},
               {"inputs", std::move(inputs)}}}},
            {"edges", json::array()}};
  }

  // Saves the whole draft and returns the answer unchecked, so that tests can also use it for
  // saves that must fail. After a 200 the draft is at expected + 1, the number to publish or save
  // with next. The definition may be null, for a draft without steps.
  static Answer save(const json& flow, std::int64_t expected, json definition,
                     json trigger = {{"kind", "manual"}}) {
    return member_->send("PUT", path(flow, "/draft"),
                         json{{"expectedVersion", expected},
                              {"definition", std::move(definition)},
                              {"layout",
                               {{"schemaVersion", 1},
                                {"positions", {{"step-1", {{"x", 96}, {"y", 80}}}}},
                                {"viewport", {{"x", 0}, {"y", 0}, {"zoom", 1}}},
                                {"collapsed", json::array()}}},
                              {"trigger", std::move(trigger)}});
  }

  // Due at 07:30 London time every day. The inputs are stored with the trigger, since nobody is
  // there to give them when a scheduled run starts.
  static json daily(json inputs) {
    return {{"kind", "schedule"},
            {"cron", "30 7 * * *"},
            {"timezone", "Europe/London"},
            {"inputs", std::move(inputs)}};
  }

  // Owned by the suite's setup and teardown, and valid only between the two. FlowRuns uses these
  // same pointers, filled again by its own setup.
  static inline gateway::testing::RunningGateway* gateway_ = nullptr;
  static inline AgentsApi* member_ = nullptr;
  static inline AgentsApi* admin_ = nullptr;
};

// A repeated create must find the first flow, so that a client can send the request again after
// losing the answer.
TEST_F(FlowRoutes, CreateIsIdempotentOnItsOperationKey) {
  const std::string key = fresh_key();
  // The padded name comes back trimmed, and the new flow has a draft at version 1 but no steps, no
  // published revision and no active schedule.
  const auto first =
      member_->post("/chat/flows", {{"name", "  Weekly report "}, {"operationKey", key}});
  ASSERT_EQ(first.status, 201) << first.text;
  const auto flow = first.body["flow"];
  EXPECT_EQ(flow["name"], "Weekly report");
  EXPECT_EQ(flow["draft"]["version"], 1);
  EXPECT_TRUE(flow["draft"]["definition"].is_null());
  EXPECT_TRUE(flow["latestPublishedRevisionId"].is_null());
  EXPECT_EQ(flow["enabled"], false);

  // The repeat sends the name without the padding and still counts as the same request, so the
  // comparison is made on the trimmed name. Status 200 in place of 201 tells the client that
  // nothing was created.
  const auto again =
      member_->post("/chat/flows", {{"name", "Weekly report"}, {"operationKey", key}});
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["flow"]["id"], flow["id"]);
  // Reusing the key for a different name is a conflict; answering with the first flow would hide
  // that the second was never made.
  EXPECT_EQ(member_->post("/chat/flows", {{"name", "Other"}, {"operationKey", key}}).status, 409);

  // Each body breaks one rule and is otherwise valid: a name that is blank once trimmed, a name of
  // 121 characters, and a key that is not a UUID.
  for (const auto& bad : {json{{"name", "   "}, {"operationKey", fresh_key()}},
                          json{{"name", std::string(121, 'x')}, {"operationKey", fresh_key()}},
                          json{{"name", "Fine"}, {"operationKey", "not-a-uuid"}}}) {
    EXPECT_EQ(member_->post("/chat/flows", bad).status, 400) << bad;
  }
  const auto listed = member_->get("/chat/flows");
  ASSERT_EQ(listed.status, 200);
  // Counts by id because other tests of the suite add flows to the same list. The repeat and the
  // refused bodies must not have added a second entry.
  EXPECT_EQ(std::ranges::count_if(listed.body["flows"],
                                  [&](const json& item) { return item["id"] == flow["id"]; }),
            1);
  // List entries leave the draft out; it has to be read from the flow itself.
  EXPECT_FALSE(listed.body["flows"][0].contains("draft"));
  EXPECT_EQ(admin_->get(path(flow)).status, 404) << "another person's flow is not found";
  // A malformed id gets the same 404 as an unknown one, not a 400.
  EXPECT_EQ(member_->get("/chat/flows/not-a-uuid").status, 404);
}

// Saving checks the shape of a draft, not whether it could be published or enabled, so unfinished
// work can be kept.
TEST_F(FlowRoutes, ADraftSavesOnlyOnItsVersionAndKeepsAnyCronAsStored) {
  const auto flow = create_flow();
  // A weekdays-only schedule cannot be enabled, as a later test shows, yet the draft has to give
  // it back exactly as it was sent.
  const json weekdays = {{"kind", "schedule"},
                         {"cron", "30 7 * * 1-5"},
                         {"timezone", "America/New_York"},
                         {"inputs", json::object()}};
  const auto saved = save(flow, 1, nullptr, weekdays);
  ASSERT_EQ(saved.status, 200) << saved.text;
  EXPECT_EQ(saved.body["draft"]["version"], 2);

  // Expects version 1 again although the first save moved the draft to 2, as a second browser tab
  // would.
  const auto stale = save(flow, 1, nullptr);
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body["error"], "draft_changed");

  // The stale save carried a manual trigger, so finding the weekday schedule at version 2 shows
  // that the refused save changed nothing.
  const auto read = member_->get(path(flow));
  EXPECT_EQ(read.body["flow"]["draft"]["trigger"], weekdays);
  EXPECT_EQ(read.body["flow"]["draft"]["layout"]["positions"]["step-1"]["x"], 96);
  EXPECT_EQ(read.body["flow"]["draft"]["version"], 2);

  // All three expect the current version 2, so the 400 comes from the content and not from a
  // version conflict: a definition that is a string, an unknown trigger kind, and a schedule
  // without timezone and inputs.
  EXPECT_EQ(save(flow, 2, "steps").status, 400);
  EXPECT_EQ(save(flow, 2, nullptr, {{"kind", "hourly"}}).status, 400);
  EXPECT_EQ(save(flow, 2, nullptr, {{"kind", "schedule"}, {"cron", "0 9 * * *"}}).status, 400);
}

// The draft goes from version 1 to 5 through four saves, and each publish names the version it
// means to publish.
TEST_F(FlowRoutes, PublishValidatesThenAnswersTheSameRevisionForItsVersion) {
  const auto revision = published_revision(*member_, "private");
  const auto flow = create_flow();

  // Leaving out the required topic is accepted by the save and only refused by the publish, with
  // an issue that points at the node.
  ASSERT_EQ(save(flow, 1, one_step(revision, json::object())).status, 200);
  const auto refused = member_->post(path(flow, "/publish"), {{"expectedVersion", 2}});
  ASSERT_EQ(refused.status, 422) << refused.text;
  EXPECT_EQ(refused.body["error"], "invalid_flow");
  ASSERT_EQ(refused.body["issues"].size(), 1u);
  EXPECT_EQ(refused.body["issues"][0]["code"], "missing_input");
  EXPECT_EQ(refused.body["issues"][0]["nodeId"], "step-1");

  // An automation input of the default 3,000 characters does not fit a 200-character input.
  const json long_input = {{"type", "object"},
                           {"properties", {{"topic", {{"type", "string"}, {"maxLength", 3000}}}}},
                           {"required", {"topic"}},
                           {"additionalProperties", false}};
  ASSERT_EQ(
      save(flow, 2,
           one_step(revision, {{"topic", {{"kind", "input"}, {"path", {"topic"}}}}}, long_input))
          .status,
      200);
  // The binding is refused on the declared limits alone, before any run: 3,000 characters allowed
  // in, 200 accepted by the agent.
  const auto incompatible = member_->post(path(flow, "/publish"), {{"expectedVersion", 3}});
  ASSERT_EQ(incompatible.status, 422);
  EXPECT_EQ(incompatible.body["issues"][0]["code"], "incompatible_binding");

  const json literal = {{"topic", {{"kind", "literal"}, {"value", "rivers"}}}};
  ASSERT_EQ(save(flow, 3, one_step(revision, literal)).status, 200);
  // The draft is at version 4 after the save, so publishing 3 would publish something other than
  // what the caller last saw.
  EXPECT_EQ(member_->post(path(flow, "/publish"), {{"expectedVersion", 3}}).status, 409);
  const auto published = member_->post(path(flow, "/publish"), {{"expectedVersion", 4}});
  ASSERT_EQ(published.status, 201) << published.text;
  const auto& made = published.body["revision"];
  // A revision takes the version of the draft it was made from. This is the flow's first revision,
  // and its version is still 4.
  EXPECT_EQ(made["version"], 4);
  EXPECT_EQ(made["flowId"], flow["id"]);
  EXPECT_TRUE(
      std::regex_match(made["behaviorHash"].get<std::string>(), std::regex("[0-9a-f]{64}")));

  // Publishing the same version twice answers with the very same revision. Unlike a repeated
  // create it stays 201, so the status does not tell the two apart.
  const auto repeated = member_->post(path(flow, "/publish"), {{"expectedVersion", 4}});
  EXPECT_EQ(repeated.status, 201);
  EXPECT_EQ(repeated.body["revision"], made);
  const auto read = member_->get(path(flow));
  EXPECT_EQ(read.body["flow"]["latestPublishedRevisionId"], made["id"]);
  EXPECT_EQ(read.body["flow"]["latestPublishedVersion"], 4);
  EXPECT_EQ(
      member_->get(path(flow, "/revisions/" + made["id"].get<std::string>())).body["revision"],
      made);

  // The same behaviour published again under another layout hashes the same.
  ASSERT_EQ(save(flow, 4, one_step(revision, literal)).status, 200);
  // Version 5 has the steps of version 4, so the hash cannot depend on the draft version. The
  // publish still makes a new revision with its own id.
  const auto next = member_->post(path(flow, "/publish"), {{"expectedVersion", 5}});
  ASSERT_EQ(next.status, 201);
  EXPECT_EQ(next.body["revision"]["behaviorHash"], made["behaviorHash"]);
  EXPECT_NE(next.body["revision"]["id"], made["id"]);
}

// A flow may pin the member's own agents and company-wide ones. The topic is bound to a valid
// literal throughout, so only the pinned revision can decide the outcome.
TEST_F(FlowRoutes, OnlyVisiblePublishedRevisionsCanBePinned) {
  const auto flow = create_flow();
  const json literal = {{"topic", {{"kind", "literal"}, {"value", "rivers"}}}};
  struct Case {
    const char* name;
    std::string revision;
    bool publishes;
  };
  // A private agent of someone else and a revision that does not exist give the same issue code,
  // so the answer does not tell which it was.
  const std::vector<Case> cases = {
      {"another person's private agent", published_revision(*admin_, "private"), false},
      {"an unknown revision", "6a0b9f40-1111-4c7a-9e21-00000000ffff", false},
      {"another person's company agent", published_revision(*admin_, "company"), true},
  };
  // Holds the draft's current version. The save passes the old value and steps it, so the publish
  // below names the new one: 1 then 2 in the first case. A refused publish leaves the draft as it
  // is, so the count stays right for the next case.
  std::int64_t version = 1;
  for (const auto& item : cases) {
    ASSERT_EQ(save(flow, version++, one_step(item.revision, literal)).status, 200);
    const auto answer = member_->post(path(flow, "/publish"), {{"expectedVersion", version}});
    EXPECT_EQ(answer.status, item.publishes ? 201 : 422) << item.name << ": " << answer.text;
    if (!item.publishes) {
      EXPECT_EQ(answer.body["issues"][0]["code"], "revision_unavailable") << item.name;
    }
  }
}

// Publishing accepts any well-formed trigger; the limits on what can be scheduled are applied when
// a revision is activated.
TEST_F(FlowRoutes, EnablingNeedsADailyScheduleWithCompleteInputs) {
  const auto revision = published_revision(*member_, "private");
  const auto flow = create_flow();
  const json from_topic = {{"topic", {{"kind", "input"}, {"path", {"topic"}}}}};
  // The flow's own input allows 100 characters, within the agent's 200, so every publish in this
  // test succeeds and only the trigger varies.
  const json short_topic = {{"type", "object"},
                            {"properties", {{"topic", {{"type", "string"}, {"maxLength", 100}}}}},
                            {"required", {"topic"}},
                            {"additionalProperties", false}};
  std::int64_t version = 1;
  // Saves and publishes the flow with the given trigger and returns the new revision's id. It
  // steps the shared version, so each call builds on the one before.
  const auto publish = [&](const json& trigger) {
    EXPECT_EQ(save(flow, version++, one_step(revision, from_topic, short_topic), trigger).status,
              200);
    const auto answer = member_->post(path(flow, "/publish"), {{"expectedVersion", version}});
    EXPECT_EQ(answer.status, 201) << answer.text;
    return answer.body["revision"]["id"].get<std::string>();
  };
  // A flow that was never activated has a null activation, and there is nothing to pause.
  EXPECT_TRUE(member_->get(path(flow, "/activation")).body["activation"].is_null());
  EXPECT_EQ(member_->post(path(flow, "/pause")).status, 409);

  struct Case {
    const char* name;
    json trigger;
  };
  // The last case is one character over the flow's limit of 100 but would fit the agent's 200, so
  // the stored inputs are checked against the flow's schema.
  const std::vector<Case> refused = {
      {"run by hand only", {{"kind", "manual"}}},
      {"weekdays only",
       {{"kind", "schedule"},
        {"cron", "30 7 * * 1-5"},
        {"timezone", "Europe/London"},
        {"inputs", {{"topic", "rivers"}}}}},
      {"a required input missing", daily(json::object())},
      {"an input too long", daily({{"topic", std::string(101, 'x')}})},
  };
  for (const auto& item : refused) {
    const auto answer =
        member_->post(path(flow, "/activation"), {{"revisionId", publish(item.trigger)}});
    EXPECT_EQ(answer.status, 422) << item.name;
    EXPECT_EQ(answer.body["issues"][0]["code"], "unsupported_execution") << item.name;
  }

  // The flow has been refused four times by now, and none of that stands in the way of activating
  // a good revision.
  const auto scheduled = publish(daily({{"topic", "rivers"}}));
  const auto enabled = member_->post(path(flow, "/activation"), {{"revisionId", scheduled}});
  ASSERT_EQ(enabled.status, 200) << enabled.text;
  const auto& activation = enabled.body["activation"];
  EXPECT_EQ(activation["enabled"], true);
  EXPECT_EQ(activation["activeRevisionId"], scheduled);
  EXPECT_EQ(activation["cron"], "30 7 * * *");
  EXPECT_EQ(activation["inputs"], json({{"topic", "rivers"}}));
  // Compared with the gateway's own clock, not the machine's, because tests can move it. The times
  // compare as text, which works only while both have the same sortable format.
  const auto clock = member_->get("/__test/clock").body["now"].get<std::string>();
  EXPECT_GT(activation["nextRunAt"].get<std::string>(), clock);
  EXPECT_EQ(member_->get(path(flow)).body["flow"]["enabled"], true);

  // Pausing switches the schedule off but keeps the revision it was set to.
  const auto paused = member_->post(path(flow, "/pause"));
  ASSERT_EQ(paused.status, 200);
  EXPECT_EQ(paused.body["activation"]["enabled"], false);
  EXPECT_EQ(paused.body["activation"]["activeRevisionId"], scheduled);
  const auto read = member_->get(path(flow));
  EXPECT_EQ(read.body["flow"]["enabled"], false);
  EXPECT_EQ(read.body["flow"]["activeRevisionId"], scheduled);
}

}  // namespace
}  // namespace orvia::gateway::flows

namespace orvia::gateway::flows {
namespace {

// Runs flows for real, on agents chosen so that a run either finishes by itself or stops and waits
// for its owner.
class FlowRuns : public FlowRoutes {
 protected:
  // A one-step flow of `agent`'s published revision, published with `trigger`; its revision id.
  static std::pair<json, std::string> published_flow(const json& agent,
                                                     json trigger = {{"kind", "manual"}}) {
    // Looks up the agent's revision id, pins it in a new flow and publishes that. A new draft is
    // at version 1, so the save expects 1 and the publish 2. The step binds no inputs, as these
    // agents declare none.
    const auto revision =
        member_->get("/chat/agents/" + agent["id"].get<std::string>() + "/published-revision")
            .body["revision"]["revisionId"]
            .get<std::string>();
    const auto flow = create_flow();
    EXPECT_EQ(save(flow, 1, one_step(revision, json::object()), std::move(trigger)).status, 200);
    const auto published = member_->post(path(flow, "/publish"), {{"expectedVersion", 2}});
    EXPECT_EQ(published.status, 201) << published.text;
    return {flow, published.body["revision"]["id"].get<std::string>()};
  }
  // Its only tool searches, and its runs finish without the owner having to approve anything.
  static json reading_agent() {
    return member_->create({{"name", "Issue reader"},
                            {"toolAllowlist", {"jira_search_issues"}},
                            {"approvalMode", "reads"},
                            {"status", "published"}});
  }
  // Its one tool asks before it writes, so its runs wait on their owner.
  static json asking_agent() {
    return member_->create({{"name", "Issue filer"},
                            {"toolAllowlist", {"jira_create_issue"}},
                            {"approvalMode", "ask"},
                            {"status", "published"}});
  }
  // Stops the agent run of a run's waiting first step, as its owner may.
  static void end_step(const json& read) {
    // Needs the body of a run whose step has started: without a child run id the conversion to a
    // string throws. The answer is not checked; callers look at the flow run afterwards.
    member_->post("/chat/agent-runs/" + read["steps"][0]["childRunId"].get<std::string>() +
                  "/cancel");
  }
  static Answer start(const json& flow, const std::string& revision, const std::string& key,
                      json inputs = json::object()) {
    return member_->post(path(flow, "/runs"),
                         {{"revisionId", revision}, {"operationKey", key}, {"inputs", inputs}});
  }
  // Reads the run until its status is no longer one of `passing` (bounded: about ten seconds).
  static json run_past(const json& flow, const std::string& run_id,
                       const std::set<std::string>& passing) {
    json read;
    for (int attempt = 0; attempt < 100; ++attempt) {
      read = member_->get(path(flow, "/runs/" + run_id)).body;
      // Stops at the first status outside the set, even an unexpected one, so callers have to
      // check which status they got.
      if (!passing.contains(read["run"].value("status", ""))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // After the last attempt this is the latest body read, so a run that is stuck shows up in the
    // caller's assertion with its real status.
    return read;
  }
};

// One run is started and then asked for again in every way that must not start another.
TEST_F(FlowRuns, AManualRunStartsOnceAndStepsThroughRealAgentRuns) {
  const auto [flow, revision] = published_flow(reading_agent());
  const auto key = fresh_key();
  const auto started = start(flow, revision, key);
  ASSERT_EQ(started.status, 202) << started.text;
  const auto run_id = started.body["run"]["runId"].get<std::string>();
  EXPECT_EQ(started.body["run"]["revisionId"], revision);
  EXPECT_EQ(start(flow, revision, key).body["run"]["runId"], run_id) << "same operation key";
  // The key already belongs to a run with empty inputs, so other inputs are a conflict. With a
  // fresh key the same inputs get as far as validation and are refused there with 422.
  EXPECT_EQ(start(flow, revision, key, {{"extra", 1}}).status, 409);
  EXPECT_EQ(start(flow, revision, fresh_key(), {{"extra", 1}}).status, 422);
  // A well-formed id that no revision has is a 404; leaving out the operation key is a malformed
  // request and a 400.
  EXPECT_EQ(start(flow, "6a0b9f40-1111-4c7a-9e21-00000000ffff", fresh_key()).status, 404);
  EXPECT_EQ(member_->post(path(flow, "/runs"), {{"revisionId", revision}}).status, 400);

  const auto done = run_past(flow, run_id, {"queued", "running"});
  EXPECT_EQ(done["run"]["status"], "succeeded") << done.dump();
  ASSERT_EQ(done["steps"].size(), 1u);
  const auto& step = done["steps"][0];
  EXPECT_EQ(step["status"], "succeeded");
  // The step is an ordinary agent run that its owner can open by id. It is marked as started by
  // automation even though the flow run was started by hand.
  const auto child = member_->get("/chat/agent-runs/" + step["childRunId"].get<std::string>());
  EXPECT_EQ(child.status, 200);
  EXPECT_EQ(child.body["agentId"], step["agentId"]);
  EXPECT_EQ(child.body["triggerKind"], "automation");
}

// Uses the asking agent because its runs cannot finish by themselves; with a faster agent a slot
// might free up before the fourth start.
TEST_F(FlowRuns, CapacityRefusesAFourthRunAndCancelEndsAWaitingOne) {
  const auto [flow, revision] = published_flow(asking_agent());
  std::vector<std::string> runs;
  for (int i = 0; i < 3; ++i) {
    const auto started = start(flow, revision, fresh_key());
    ASSERT_EQ(started.status, 202) << started.text;
    runs.push_back(started.body["run"]["runId"]);
  }
  // Needs a fresh key: one of the three used keys would give back its run instead of testing the
  // limit.
  const auto busy = start(flow, revision, fresh_key());
  EXPECT_EQ(busy.status, 429);
  EXPECT_EQ(busy.body["error"], "flow_run_capacity");

  // A step that needs its owner shows as needs_attention, and the run as a whole as waiting.
  // Waiting runs still take up capacity.
  const auto waiting = run_past(flow, runs[0], {"queued", "running"});
  ASSERT_EQ(waiting["run"]["status"], "waiting") << waiting.dump();
  EXPECT_EQ(waiting["steps"][0]["status"], "needs_attention");
  EXPECT_TRUE(waiting["steps"][0]["threadId"].is_string());

  const auto cancelling = member_->post(path(flow, "/runs/" + runs[0] + "/cancel"));
  ASSERT_EQ(cancelling.status, 200);
  EXPECT_EQ(cancelling.body["status"], "cancelling") << "its step is still waiting";
  // The step's agent run ends (its owner stops it), and the run is cancelled, not failed.
  end_step(waiting);
  EXPECT_EQ(run_past(flow, runs[0], {"cancelling"})["run"]["status"], "cancelled");
  const auto again = start(flow, revision, fresh_key());
  EXPECT_EQ(again.status, 202) << "a slot is free again";

  // The other tests of the suite start runs of their own.
  runs[0] = again.body["run"]["runId"];
  for (const auto& run_id : runs) {
    // Cancel first, then end the step, so that the run is already cancelling when its step stops.
    // The read in between fetches the child run id.
    member_->post(path(flow, "/runs/" + run_id + "/cancel"));
    end_step(run_past(flow, run_id, {"queued", "running"}));
    EXPECT_EQ(run_past(flow, run_id, {"cancelling"})["run"]["status"], "cancelled");
  }
}

// Moves the gateway's clock instead of waiting, then polls for the run that the scheduler starts.
TEST_F(FlowRuns, TheSchedulerStartsADueRunWhenTheClockMovesPastIt) {
  const auto [flow, revision] = published_flow(reading_agent(), daily(json::object()));
  const auto enabled = member_->post(path(flow, "/activation"), {{"revisionId", revision}});
  ASSERT_EQ(enabled.status, 200) << enabled.text;
  const auto first_due = enabled.body["activation"]["nextRunAt"].get<std::string>();
  // Activation alone starts nothing; the first run waits for its due time.
  const auto none = member_->get(path(flow, "/runs"));
  ASSERT_EQ(none.status, 200) << none.text;
  EXPECT_TRUE(none.body["runs"].empty()) << none.text;

  // A daily schedule is due within a day.
  ASSERT_EQ(member_->post("/__test/clock", {{"advanceSeconds", 24 * 3600 + 60}}).status, 200);
  // Starts as null, which counts as empty, so the loop runs at least once. It gives up after about
  // ten seconds.
  json runs;
  for (int attempt = 0; attempt < 100 && runs.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    runs = member_->get(path(flow, "/runs")).body["runs"];
  }
  ASSERT_EQ(runs.size(), 1u) << "one run for the one due time";
  EXPECT_EQ(runs[0]["triggerKind"], "schedule");
  EXPECT_EQ(runs[0]["revisionId"], revision);
  // The next due time has to pass both the one just used and the moved clock; otherwise the same
  // time could be due again at once.
  const auto next = member_->get(path(flow, "/activation")).body["activation"]["nextRunAt"];
  EXPECT_GT(next.get<std::string>(), first_due);
  EXPECT_GT(next.get<std::string>(), member_->get("/__test/clock").body["now"].get<std::string>());
}

}  // namespace
}  // namespace orvia::gateway::flows
