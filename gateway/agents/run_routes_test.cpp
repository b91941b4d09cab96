/*
 * Tests agent runs through the gateway's HTTP routes, from start to end, pause, cancel and
 * restart. The tests start a run, let the member's client wait for it to settle, and compare the
 * record with what the steps should have produced. Most share one gateway and its seeded agents,
 * so agents and runs pile up between tests; the checks search lists for their own entries instead
 * of relying on exact counts. The restart test has a gateway of its own.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "agents/testing/agents_api.h"

namespace orvia::gateway::agents::testing {
namespace {

constexpr const char* kDigestId = "5eed0000-a9e1-4c0d-8e00-1c0200000001";  // the member's seeds
constexpr const char* kDraftOnlyId = "5eed0000-a9e1-4c0d-8e00-1c0200000002";
constexpr const char* kPausedId = "5eed0000-a9e1-4c0d-8e00-1c0200000004";
constexpr const char* kTypedId = "5eed0000-a9e1-4c0d-8e00-1c0200000005";

// The helpers are static and use the suite's shared member client, so what they create stays for
// the tests that follow.
class RunRoutes : public AgentsSuite {
 protected:
  static std::string run_path(const std::string& agent_id) {
    return "/chat/agents/" + agent_id + "/run";
  }
  // A published agent of the member whose one tool asks before it writes.
  static json asking_agent() {
    return member_->create({{"name", "Issue filer"},
                            {"instructions", "File the issue."},
                            {"toolAllowlist", {"jira_create_issue"}},
                            {"approvalMode", "ask"},
                            {"status", "published"}});
  }
  // Without a body this is a plain Run now, recorded as manual; with inputs in the body the run is
  // recorded as a form run. A failed start is reported here, but the test goes on.
  static json started(const std::string& agent_id, const std::optional<json>& body = {}) {
    const auto answer =
        body ? member_->post(run_path(agent_id), *body) : member_->send("POST", run_path(agent_id));
    EXPECT_EQ(answer.status, 202) << answer.text;
    return answer.body;
  }
};

// The draft swaps in a tool that would pause the run for approval. Ending as succeeded with one
// step therefore shows that the published revision was used.
TEST_F(RunRoutes, RunNowRunsThePublishedRevisionToItsEnd) {
  // A draft does not change what Run now runs.
  member_->send("PUT", std::string("/chat/agents/") + kDigestId + "/draft",
                json{{"toolAllowlist", {"jira_create_issue"}}});
  const auto start = started(kDigestId);
  const auto id = start["runId"].get<std::string>();
  EXPECT_EQ(start["run"]["status"], "running");

  // One tool and the ending take two steps of 200 ms each, about 0.4 seconds. The five-second
  // limit leaves room for a slow machine but fails if the poll sleeps out its whole wait.
  const auto began = std::chrono::steady_clock::now();
  const auto run = member_->settled_run(id);
  EXPECT_LT(std::chrono::steady_clock::now() - began,
            std::chrono::seconds(5));  // answered on change
  EXPECT_EQ(run["status"], "succeeded");
  EXPECT_EQ(run["endedReason"], "completed");
  EXPECT_EQ(run["stepCount"], 1);  // jira_search_issues, a read the "reads" mode allows
  EXPECT_EQ(run["triggerKind"], "manual");
  // A thread is made only when a run pauses, and this one never asked.
  EXPECT_TRUE(run["threadId"].is_null());
  EXPECT_EQ(run["agentName"], "Weekly Jira digest");
  EXPECT_EQ(run["link"], std::string("/agents/") + kDigestId + "?tab=runs&run=" + id);
  EXPECT_NE(run["result"]["text"].get<std::string>().find("Weekly Jira digest"), std::string::npos);
  EXPECT_TRUE(run["finishedAt"].is_string());
  EXPECT_EQ(
      run["revisionId"],
      member_->get(std::string("/chat/agents/") + kDigestId).body["agent"]["publishedRevisionId"]);

  const auto second = started(kDigestId)["runId"];
  member_->settled_run(second);
  // Asks for the largest page, so that the number of runs can be compared with the summary's total
  // further down; the default of 50 could cut the list short.
  const auto runs =
      member_->get(std::string("/chat/agents/") + kDigestId + "/runs?limit=200").body["runs"];
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0]["runId"], second);  // newest first
  EXPECT_EQ(runs[1]["runId"], id);

  const auto summaries = member_->get("/chat/agent-runs/summary").body["summaries"];
  json summary;
  for (const auto& s : summaries) {
    if (s["agentId"] == kDigestId) summary = s;
  }
  // The list and the summary count the same runs by separate queries, so they must agree,
  // including runs left by other tests.
  EXPECT_EQ(summary["totalRuns"], runs.size());
  EXPECT_EQ(summary["lastStatus"], "succeeded");
  EXPECT_EQ(summary["runningRuns"], 0);
  // One second over the longest wait of 25; it is refused, not shortened.
  EXPECT_EQ(member_->get("/chat/agent-runs/" + id + "?wait=26").status, 400);
}

// Runs both decisions through the same path, each with a new agent, so the second pass does not
// meet the first one's thread or approval.
TEST_F(RunRoutes, ACallThatMustAskPausesTheRunUntilItsThreadDecides) {
  for (const bool approve : {true, false}) {
    SCOPED_TRACE(approve ? "approved" : "rejected");
    const auto agent = asking_agent();
    const auto id = started(agent["id"])["runId"].get<std::string>();
    const auto paused = member_->settled_run(id);
    ASSERT_EQ(paused["status"], "needs_attention") << paused.dump();
    const auto thread_id = paused["threadId"].get<std::string>();

    bool listed = false;
    // Looks for this run by id, since runs left waiting by other tests may be in the list too.
    const auto waiting = member_->get("/chat/agent-runs/needs-attention").body["runs"];
    for (const auto& run : waiting) {
      if (run["runId"] == id)
        listed = run["threadId"] == thread_id && run["agentName"] == "Issue filer";
    }
    EXPECT_TRUE(listed);

    // The approval is the chat's own: the thread shows it and the chat's route decides it.
    const auto thread = member_->get("/chat/threads/" + thread_id).body;
    EXPECT_EQ(thread["thread"]["agentId"], agent["id"]);
    // The pause writes the assistant's message last and puts the tool call after the step-start
    // part, so the last part of the last message is the one to decide.
    const auto& part = thread["messages"].back()["parts"].back();
    ASSERT_EQ(part["state"], "approval-requested") << thread.dump();
    EXPECT_EQ(part["type"], "tool-jira_create_issue");
    const auto approval_id = part["approval"]["id"].get<std::string>();
    const auto decided = member_->post("/chat/threads/" + thread_id + "/approvals/" + approval_id,
                                       {{"approved", approve}});
    ASSERT_EQ(decided.status, 200) << decided.text;

    // Nothing tells the engine about the decision; reading the run applies it. A rejected run has
    // failed by the first read, while an approved one goes back to running and needs one more step
    // to end.
    const auto ended = member_->settled_run(id);
    EXPECT_EQ(ended["status"], approve ? "succeeded" : "failed");
    // The run pauses with a count of 0. Approval counts the call as its step, giving 1, and
    // rejection leaves it at 0.
    EXPECT_EQ(ended["stepCount"], approve ? 1 : 0);
    EXPECT_EQ(ended["error"], approve ? json(nullptr) : json("The tool call was rejected."));
  }
}

// Follows a cancel into the thread: the run must end, and the approval it left behind must no
// longer be open to a decision.
TEST_F(RunRoutes, CancelEndsAWaitingRunAndItsApproval) {
  const auto id = started(asking_agent()["id"])["runId"].get<std::string>();
  const auto paused = member_->settled_run(id);
  ASSERT_EQ(paused["status"], "needs_attention");
  const auto cancel = member_->post("/chat/agent-runs/" + id + "/cancel");
  ASSERT_EQ(cancel.status, 200);
  EXPECT_EQ(cancel.body, json({{"runId", id}, {"status", "failed"}, {"cancelled", true}}));
  EXPECT_EQ(member_->get("/chat/agent-runs/" + id).body["endedReason"], "cancelled");
  // The run has ended by now, so a repeated cancel is still answered but reports that it cancelled
  // nothing.
  EXPECT_EQ(member_->post("/chat/agent-runs/" + id + "/cancel").body["cancelled"], false);

  const auto thread = member_->get("/chat/threads/" + paused["threadId"].get<std::string>()).body;
  const auto approval_id = thread["messages"].back()["parts"].back()["approval"]["id"];
  // The thread and its message outlive the run, so a reader can still try to approve. The cancel
  // lapsed the approval, and the chat route refuses it as expired.
  const auto late = member_->post("/chat/threads/" + paused["threadId"].get<std::string>() +
                                      "/approvals/" + approval_id.get<std::string>(),
                                  {{"approved", true}});
  EXPECT_EQ(late.status, 409);
  EXPECT_EQ(late.body["code"], "approval_expired");
}

TEST_F(RunRoutes, WhoMayRunWhat) {
  // The member can see this agent but does not own it, which is why the table expects 403 here and
  // 404 for the deleted and unknown ones.
  const auto shared = admin_->create({{"visibility", "company"}, {"status", "published"}});
  const auto never_asks = member_->create({{"approvalMode", "all"}, {"status", "published"}});
  const auto deleted = member_->create({{"status", "published"}});
  // Started before the delete, so there is a run whose disappearance can be checked below.
  const auto deleted_run = started(deleted["id"])["runId"].get<std::string>();
  member_->send("DELETE", "/chat/agents/" + deleted["id"].get<std::string>());

  // A null text means that only the status is compared.
  const std::tuple<std::string, int, const char*> cases[] = {
      {kDraftOnlyId, 409, "Not published yet. Publish it to use Run now."},
      {kPausedId, 409, "This agent is paused. Resume it to run it."},
      {never_asks["id"], 409, "It is set to never ask, which cannot run unattended."},
      {shared["id"], 403, nullptr},
      {deleted["id"], 404, nullptr},
      {"00000000-0000-4000-8000-000000000000", 404, nullptr},
  };
  for (const auto& [agent_id, status, error] : cases) {
    const auto answer = member_->send("POST", run_path(agent_id));
    EXPECT_EQ(answer.status, status) << agent_id;
    if (error) {
      EXPECT_EQ(answer.body["error"], error);
    }
  }
  // A deleted agent's runs are gone from everywhere the run history shows.
  EXPECT_EQ(member_->get("/chat/agent-runs/" + deleted_run).status, 404);
  // An admin gets the same answer as the owner.
  EXPECT_EQ(admin_->get("/chat/agent-runs/" + deleted_run).status, 404);
  const auto summaries = member_->get("/chat/agent-runs/summary").body["summaries"];
  for (const auto& summary : summaries) EXPECT_NE(summary["agentId"], deleted["id"]);
}

TEST_F(RunRoutes, TypedInputsAreCheckedAgainstTheReadableSchema) {
  // Has a value of each kind the refused cases get wrong, and is used further down to show that
  // the schema accepts a proper form. Its date exists because 2024 is a leap year.
  const json valid = {{"account", "Northwind"},
                      {"depth", "full"},
                      {"since", "2024-02-29"},
                      {"includeTickets", true}};
  // Each case breaks one rule and the whole field list is compared, so an extra error would fail
  // the test too. The date 2025-02-29 has the right shape but is no real day, since 2025 is not a
  // leap year, and an input the schema does not name is refused, not ignored.
  const std::pair<json, json> refused[] = {
      {{{"depth", "full"}}, {{{"field", "account"}, {"message", "required"}}}},
      {{{"account", "A"}, {"depth", "medium"}},
       {{{"field", "depth"}, {"message", "not one of the allowed values"}}}},
      {{{"account", "A"}, {"depth", "full"}, {"since", "2025-02-29"}},
       {{{"field", "since"}, {"message", "bad format"}}}},
      {{{"account", std::string(121, 'a')}, {"depth", "full"}},
       {{{"field", "account"}, {"message", "too long"}}}},
      {{{"account", "A"}, {"depth", "full"}, {"owner", std::string(257, 'p')}},
       {{{"field", "owner"}, {"message", "too long"}}}},
      {{{"account", "A"}, {"depth", "full"}, {"includeTickets", "yes"}},
       {{{"field", "includeTickets"}, {"message", "wrong type"}}}},
      {{{"account", "A"}, {"depth", "full"}, {"colour", "blue"}},
       {{{"field", "colour"}, {"message", "invalid value"}}}},
  };
  for (const auto& [inputs, fields] : refused) {
    const auto answer = member_->post(run_path(kTypedId), {{"inputs", inputs}});
    EXPECT_EQ(answer.status, 400) << inputs.dump();
    EXPECT_EQ(answer.body["fields"], fields) << answer.text;
  }

  const auto run = member_->settled_run(started(kTypedId, json{{"inputs", valid}})["runId"]);
  EXPECT_EQ(run["status"], "succeeded");
  EXPECT_EQ(run["triggerKind"], "form");
  EXPECT_EQ(run["inputs"], valid);
  // The text value is built from the property and agent names, and the number is the count of
  // steps, 1 here.
  EXPECT_EQ(run["result"]["output"],
            json({{"summary", "summary from Account brief"}, {"openIssues", 1}}));

  // A schema this gateway cannot read cannot be run from a form.
  const auto odd =
      member_->create({{"status", "published"},
                       {"inputSchema", {{"properties", {{"when", {{"type", "array"}}}}}}}});
  EXPECT_EQ(member_->post(run_path(odd["id"]), {{"inputs", json::object()}}).status, 409);
}

// The rule is set to apply once: the first request gets the planted 503 and the second the real
// answer, which also leaves the shared gateway without the fault for later tests.
TEST_F(RunRoutes, FaultRulesReachTheRunRoutes) {
  auto http = gateway_->client();
  ASSERT_EQ(
      http.Post(
              "/__test/faults",
              json{{"method", "GET"}, {"path", "/chat/agent-runs/*"}, {"status", 503}, {"count", 1}}
                  .dump(),
              "application/json")
          ->status,
      200);
  EXPECT_EQ(member_->get("/chat/agent-runs/summary").status, 503);
  EXPECT_EQ(member_->get("/chat/agent-runs/summary").status, 200);
}

// A run the gateway was stepping when it stopped goes on after the next start.
TEST(RunRecovery, ARunningRunGoesOnAfterARestart) {
  // Uses its own gateway, because a restart would disturb the one the other tests share.
  gateway::testing::RunningGateway gateway;
  const auto token = gateway.sign_in(kMemberOid);
  const AgentsApi member(gateway, token);
  // Both tools are reads, which this approval mode lets through, so the run can end without anyone
  // deciding anything.
  const auto agent =
      member.create({{"toolAllowlist", {"jira_search_issues", "confluence_search_pages"}},
                     {"approvalMode", "reads"},
                     {"status", "published"}});
  const auto started =
      member.send("POST", "/chat/agents/" + agent["id"].get<std::string>() + "/run");
  ASSERT_EQ(started.status, 202);
  // Restarts right after the 202. With 200 ms between steps, two tools and the ending need about
  // 0.6 seconds, so the run should still be going when the gateway stops.
  gateway.restart();
  const auto run = member.settled_run(started.body["runId"]);
  EXPECT_EQ(run["status"], "succeeded");
  // Two tools make two steps, whichever side of the restart each ran on: the count is stored with
  // the run, so none is lost or repeated.
  EXPECT_EQ(run["stepCount"], 2);
}

}  // namespace
}  // namespace orvia::gateway::agents::testing
