/*
 * Answers the requests that start, list, read and cancel the runs of a flow. Each handler takes
 * the database lock, finds the caller's flow, and looks up revisions and runs only within it.
 * Listing, reading and cancelling first advance the runs they touch, so even a GET can change
 * stored state. A lookup that comes back empty has already sent its answer, so the handler must
 * return without sending another.
 */
#include "agents/run_engine.h"
#include "flows/flow_route_access.h"
#include "flows/flow_routes.h"
#include "flows/flow_runs.h"
#include "http/responses.h"
#include "people/people_json.h"

namespace orvia::gateway::flows {

namespace {

using http::Access;
using http::Call;

void refuse(Call& call, int status, const std::string& error) {
  http::send_json(call.res, status, Json{{"error", error}});
}

void send_run(Call& call, agents::RunEngine& engine, int status, const FlowRunRow& run) {
  http::send_json(
      call.res, status,
      Json{{"run", flow_run_json(run)}, {"steps", flow_run_steps_json(call.ctx, engine, run)}});
}

// 202 for a new run and for a repeat of the operation key that started one.
void start_run(Call& call, agents::RunEngine& engine) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // A missing id or key becomes null and fails the string check below, while missing inputs count
  // as an empty object.
  const auto revision_id = body->value("revisionId", Json());
  const auto key = body->value("operationKey", Json());
  const auto inputs = body->value("inputs", Json::object());
  if (!revision_id.is_string() || !key.is_string() || !routes::is_uuid(key.get<std::string>()) ||
      !inputs.is_object()) {
    return refuse(call, 400, "invalid_flow_run");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto flow = find_flow(call);
  if (!flow) return;
  const auto& id = revision_id.get<std::string>();
  // An id that is not a UUID gets the same 404 as an unknown revision.
  const auto revision =
      routes::is_uuid(id) ? load_flow_revision(db, flow->id, lower(id)) : std::nullopt;
  if (!revision) return refuse(call, 404, "not found");
  // The key is lowercased, so a repeat that spells the same UUID in capitals still finds the first
  // run.
  auto started = start_flow_run(call.ctx, engine, *flow, *revision,
                                {"manual", lower(key.get<std::string>()), inputs});
  if (!started) return refuse(call, started.error().status, started.error().error);
  send_run(call, engine, 202, started->run);
}

// The run named by the second path parameter, of the caller's flow named by the first, moved on
// to what its steps did; otherwise a 404 answer. Callers hold the database lock.
std::optional<FlowRunRow> find_run(Call& call, agents::RunEngine& engine) {
  const auto flow = find_flow(call);
  if (!flow) return std::nullopt;
  const auto& id = call.params[1];
  auto run = routes::is_uuid(id) ? load_flow_run(call.ctx.db, flow->id, lower(id)) : std::nullopt;
  if (!run) {
    refuse(call, 404, "not found");
    return std::nullopt;
  }
  advance_flow_run(call.ctx, engine, *run);
  return run;
}

void read_run(Call& call, agents::RunEngine& engine) {
  auto guard = call.ctx.db.lock();
  if (const auto run = find_run(call, engine)) send_run(call, engine, 200, *run);
}

void list_runs(Call& call, agents::RunEngine& engine) {
  auto guard = call.ctx.db.lock();
  const auto flow = find_flow(call);
  if (!flow) return;
  Json runs = Json::array();
  // Limited to 50 runs. The reference is not const because advancing updates the run in place, and
  // the answer shows the updated state.
  for (auto& run : flow_runs_of(call.ctx.db, flow->id, 50)) {
    advance_flow_run(call.ctx, engine, run);
    runs.push_back(flow_run_json(run));
  }
  http::send_json(call.res, 200, Json{{"runs", std::move(runs)}});
}

// Stops the run from starting further steps; the step under way ends on its own, then the run
// is cancelled.
void cancel_run(Call& call, agents::RunEngine& engine) {
  auto guard = call.ctx.db.lock();
  auto run = find_run(call, engine);
  if (!run) return;
  // Cancelling a finished run changes nothing and answers 200 with its final status.
  if (!is_finished_flow_run(run->status)) {
    // Stored before the advance, so that the advance works on a run that is already cancelling.
    // The answer carries the status it leaves behind.
    run->status = "cancelling";
    update_flow_run(call.ctx.db, *run);
    advance_flow_run(call.ctx, engine, *run);
  }
  http::send_json(call.res, 200, Json{{"runId", run->id}, {"status", run->status}});
}

}  // namespace

// The handlers keep a reference to the engine, so it must outlive the router. The path's two
// groups become the first and second call parameters.
void add_flow_run_routes(http::Router& router, agents::RunEngine& runs) {
  const std::string flow = "/chat/flows/([^/]+)";
  router.add("POST", flow + "/runs", Access::signed_in,
             [&runs](Call& call) { start_run(call, runs); });
  router.add("GET", flow + "/runs", Access::signed_in,
             [&runs](Call& call) { list_runs(call, runs); });
  router.add("GET", flow + "/runs/([^/]+)", Access::signed_in,
             [&runs](Call& call) { read_run(call, runs); });
  router.add("POST", flow + "/runs/([^/]+)/cancel", Access::signed_in,
             [&runs](Call& call) { cancel_run(call, runs); });
}

}  // namespace orvia::gateway::flows
