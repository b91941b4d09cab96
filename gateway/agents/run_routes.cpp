/*
 * Serves the requests that start, list, poll, cancel and summarise agent runs. Each handler takes
 * the database lock and keeps it until its answer is set, so what it checks still holds when it
 * writes. Handlers that read existing runs pass them through the engine's refresh first, because a
 * decision made in a chat thread reaches its run only when the run is read. Starting and
 * cancelling write the row before telling the engine, which works from the store.
 */
#include <map>

#include "agents/agent_routes.h"
#include "agents/input_schema.h"
#include "agents/run_access.h"
#include "agents/run_engine.h"
#include "agents/run_inputs.h"
#include "agents/run_poll_body.h"
#include "auth/secrets.h"
#include "chat/turns/turn_store.h"

namespace orvia::gateway::agents {

namespace {

using http::Access;
using http::Call;

constexpr std::int64_t kMaxWaitSeconds = 25;

void refuse(Call& call, int status, std::string error) {
  http::send_json(call.res, status, Json{{"error", std::move(error)}});
}

void start_run(Call& call, RunEngine& engine) {
  // Empty and absent differ: a body of {} leaves this unset and starts a manual run without a
  // schema check, while {"inputs": {}} is checked and recorded as a form run.
  std::optional<Json> inputs;
  if (!call.req.body.empty()) {
    auto body = http::json_body(call.req, call.res);
    if (!body) return;
    if (body->contains("inputs")) inputs = (*body)["inputs"];
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::read);
  if (!agent) return;
  // Comes after the read check, so an agent shared with the caller answers 403 and one they cannot
  // see gets its answer from find_agent.
  if (agent->owner_oid != call.me().oid)
    return refuse(call, 403, "only the owner can run this agent");
  if (agent->status == "draft")
    return refuse(call, 409, "Not published yet. Publish it to use Run now.");
  if (agent->status == "suspended")
    return refuse(call, 409, "This agent is paused. Resume it to run it.");
  // The run is tied to the published revision, so edits to a draft don't change it. The status
  // checks above must stay ahead of this dereference: a draft agent may have no published
  // revision.
  const auto revision = load_revision(db, *agent->published_revision_id);
  if (revision->config.value("approvalMode", "") == "all") {
    return refuse(call, 409, "It is set to never ask, which cannot run unattended.");
  }
  if (inputs) {
    auto problem = checked_inputs(revision->config, *inputs);
    if (!problem.empty()) return http::send_json(call.res, problem.status, problem.body);
  }
  RunRow run;
  run.id = auth::random_uuid();
  run.agent_id = agent->id;
  run.revision_id = revision->id;
  run.started_by_oid = call.me().oid;
  run.trigger_kind = inputs ? "form" : "manual";
  run.inputs = inputs.value_or(Json::object());
  run.started_at = iso8601(call.ctx.config.clock());
  insert_run(db, run);
  // Comes after the insert, since the step loads the run by id and gives up if there is no row.
  // The step also needs the database lock, so it cannot run before this handler is done.
  engine.start(run.id);
  http::send_json(call.res, 202,
                  Json{{"runId", run.id}, {"run", run_json(run, agent->config.value("name", ""))}});
}

void list_runs(Call& call, RunEngine& engine) {
  const auto limit = http::integer_param(call.req, call.res, "limit", 50, 1, 200,
                                         "limit must be a whole number from 1 to 200");
  if (!limit) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::change);
  if (!agent) return;
  Json runs = Json::array();
  for (auto& run : agent_runs(db, agent->id, *limit)) {
    // May change the row and the store, so it has to come before the record is built.
    engine.refresh(run);
    runs.push_back(run_json(run, agent->config.value("name", "")));
  }
  http::send_json(call.res, 200, Json{{"runs", std::move(runs)}});
}

void poll_run(Call& call, RunEngine& engine) {
  const auto wait = http::integer_param(call.req, call.res, "wait", 0, 0, kMaxWaitSeconds,
                                        "wait must be a whole number of seconds from 0 to 25");
  if (!wait) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto run = find_run(call);
  if (!run) return;
  engine.refresh(*run);
  // Only a running run is worth waiting for. A paused one is answered at once, so the caller
  // learns that it needs attention.
  if (run->status != "running" || *wait == 0) {
    return http::send_json(call.res, 200, run_json(*run, agent_name(db, run->agent_id)));
  }
  // Registered under the lock that read it running: a step that ends it now still wakes it.
  call.res.set_stream(RunPollBody::start(engine, run->id, std::chrono::seconds(*wait)),
                      "application/json");
}

void cancel_run(Call& call, RunEngine& engine) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto run = find_run(call);
  if (!run) return;
  // Applies a decision already made before cancelling. If the call was rejected, the run has
  // failed by now and the answer says cancelled: false; if it was approved, the run is running
  // again and is cancelled as such.
  engine.refresh(*run);
  const bool cancelled = !is_terminal(run->status);
  if (cancelled) {
    if (run->thread_id && run->approval_id) {
      if (const auto approval = chat::find_approval(db, *run->thread_id, *run->approval_id)) {
        // Closes the open approval, so that a late decision in the thread is refused. It needs the
        // approval id, which is cleared below.
        chat::lapse_undecided_approvals(db, approval->message_id, "cancelled");
      }
    }
    run->status = "failed";
    run->ended_reason = "cancelled";
    run->approval_id.reset();
    run->finished_at = iso8601(call.ctx.config.clock());
    update_run(db, *run);
    // Wakes polls that wait on this run. A step timer may still be pending, but its step will find
    // the status failed and stop.
    engine.changed(run->id);
  }
  http::send_json(call.res, 200,
                  Json{{"runId", run->id}, {"status", run->status}, {"cancelled", cancelled}});
}

void run_summaries(Call& call, RunEngine& engine) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  std::map<std::string, Json> by_agent;
  // The map sorts by agent id, so this keeps the order of first appearance: with the newest run
  // first, the agent that ran last leads the list.
  std::vector<std::string> order;
  for (auto& run : runs_of(db, call.me().oid)) {  // newest first
    engine.refresh(run);
    auto [entry, added] = by_agent.try_emplace(run.agent_id, Json{{"agentId", run.agent_id},
                                                                  {"pendingRuns", 0},
                                                                  {"runningRuns", 0},
                                                                  {"lastFinishedAt", nullptr},
                                                                  {"lastStatus", nullptr},
                                                                  {"lastEndedReason", nullptr},
                                                                  {"totalRuns", 0}});
    if (added) order.push_back(run.agent_id);
    auto& summary = entry->second;
    summary["totalRuns"] = summary["totalRuns"].get<int>() + 1;
    if (run.status == "needs_attention")
      summary["pendingRuns"] = summary["pendingRuns"].get<int>() + 1;
    if (run.status == "running") summary["runningRuns"] = summary["runningRuns"].get<int>() + 1;
    // Newest by start is not newest by finish: a run started earlier may have ended later, after a
    // long pause. The times are compared as text, which works because ISO 8601 strings of one
    // format sort by time. On a tie the run seen first, the later started, is kept.
    if (run.finished_at && (summary["lastFinishedAt"].is_null() ||
                            *run.finished_at > summary["lastFinishedAt"].get<std::string>())) {
      summary["lastFinishedAt"] = *run.finished_at;
      summary["lastStatus"] = run.status;
      summary["lastEndedReason"] = run.ended_reason ? Json(*run.ended_reason) : Json(nullptr);
    }
  }
  Json summaries = Json::array();
  for (const auto& id : order) summaries.push_back(std::move(by_agent[id]));
  http::send_json(call.res, 200, Json{{"summaries", std::move(summaries)}});
}

void needs_attention(Call& call, RunEngine& engine) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  std::map<std::string, std::string> names;
  Json runs = Json::array();
  for (auto& run : runs_of(db, call.me().oid)) {
    engine.refresh(run);
    // Tested after the refresh, so a run whose approval has just been decided is left out.
    if (run.status != "needs_attention") continue;
    auto [name, added] = names.try_emplace(run.agent_id);
    // Looked up once per agent, however many of its runs are waiting.
    if (added) name->second = agent_name(db, run.agent_id);
    runs.push_back({{"runId", run.id},
                    {"agentId", run.agent_id},
                    {"agentName", name->second},
                    {"startedAt", run.started_at},
                    {"threadId", run.thread_id ? Json(*run.thread_id) : Json(nullptr)}});
  }
  http::send_json(call.res, 200, Json{{"runs", std::move(runs)}});
}

}  // namespace

void add_run_routes(http::Router& router, RunEngine& engine) {
  const std::string agent = std::string("/chat/agents/") + kId;
  const std::string run = std::string("/chat/agent-runs/") + kId;
  // Turns a handler that needs the engine into one that takes only the call. The routes keep a
  // reference to the engine, so it must outlive the router.
  const auto with = [&engine](void (*handler)(Call&, RunEngine&)) {
    return [&engine, handler](Call& call) { handler(call, engine); };
  };
  router.add("POST", agent + "/run", Access::signed_in, with(start_run));
  router.add("GET", agent + "/runs", Access::signed_in, with(list_runs));
  router.add("GET", "/chat/agent-runs/summary", Access::signed_in, with(run_summaries));
  router.add("GET", "/chat/agent-runs/needs-attention", Access::signed_in, with(needs_attention));
  router.add("GET", run, Access::signed_in, with(poll_run));
  router.add("POST", run + "/cancel", Access::signed_in, with(cancel_run));
}

}  // namespace orvia::gateway::agents
