/*
 * Runs flows: turns a revision into a stored run with ordered steps, then moves it along by
 * starting one agent run per step and reading how that ended. A start passes the replay lookup,
 * the input and chain checks and the capacity count before the new run is inserted, and then goes
 * through advance_flow_run, which the scheduler also calls on runs under way. Progress is not kept
 * in memory: an advance works it out again from the stored steps and their child runs, so it can
 * be repeated. run_flow_schedules takes the database lock itself, while starting and advancing
 * expect the caller to hold it.
 */
#include "flows/flow_runs.h"

#include <spdlog/spdlog.h>

#include "agents/agent_store.h"
#include "agents/canonical_json.h"
#include "agents/run_engine.h"
#include "agents/run_store.h"
#include "auth/secrets.h"
#include "clock.h"
#include "flows/flow_activation.h"
#include "flows/flow_validation.h"

namespace orvia::gateway::flows {

namespace {

std::string now_text(Context& ctx) { return iso8601(ctx.config.clock()); }

const Json* find_node(const Json& definition, const std::string& node_id) {
  const auto nodes = definition.find("nodes");
  if (nodes == definition.end() || !nodes->is_array()) return nullptr;
  for (const auto& node : *nodes) {
    if (node.value("id", "") == node_id) return &node;
  }
  return nullptr;
}

// A step's agent inputs from its bindings: fixed text, the run's inputs, earlier steps' outputs.
Json step_inputs(store::Database& db, const Json& node, const FlowRunRow& run,
                 const std::vector<FlowRunStep>& steps) {
  // A binding that resolves to nothing leaves its input out: a run input that was not given, or an
  // output the earlier step did not produce.
  Json inputs = Json::object();
  const auto bindings = node.value("inputs", Json::object());
  for (const auto& [name, binding] : bindings.items()) {
    const auto kind = binding.value("kind", "");
    const auto path = binding.value("path", Json::array());
    // Reading the first element is enough, as publishing accepts a path of exactly one name. A
    // literal needs no path and its key goes unused.
    const auto key = path.is_array() && !path.empty() ? path[0].get<std::string>() : std::string();
    if (kind == "literal") {
      inputs[name] = binding.value("value", "");
    } else if (kind == "input" && run.inputs.contains(key)) {
      inputs[name] = run.inputs[key];
    } else if (kind == "output") {
      for (const auto& earlier : steps) {
        // A step without a child run has no output yet; the step being started is itself still in
        // that state.
        if (earlier.node_id != binding.value("nodeId", "") || !earlier.child_run_id) continue;
        const auto child = agents::load_run(db, *earlier.child_run_id);
        const auto output = child ? child->result.value("output", Json()) : Json();
        if (output.is_object() && output.contains(key)) inputs[name] = output[key];
      }
    }
  }
  return inputs;
}

void start_step(Context& ctx, agents::RunEngine& engine, FlowRunRow& run, const FlowRunStep& step,
                const std::vector<FlowRunStep>& steps) {
  auto& db = ctx.db;
  const auto revision = agents::load_revision(db, step.revision_id);
  const auto flow_revision = load_flow_revision(db, run.flow_id, run.revision_id);
  const Json* node = flow_revision ? find_node(flow_revision->definition, step.node_id) : nullptr;
  if (!revision || !node) {
    run.status = "failed";
    return;
  }
  agents::RunRow child;
  child.id = auth::random_uuid();
  child.agent_id = revision->agent_id;
  child.revision_id = revision->id;
  child.started_by_oid = run.owner_oid;
  child.trigger_kind = "automation";
  child.inputs = step_inputs(db, *node, run, steps);
  child.started_at = now_text(ctx);
  // The child row and its link to the step are stored before the engine starts it. The link is
  // what keeps a later advance from starting the same step again.
  agents::insert_run(db, child);
  set_step_child(db, run.id, step.position, child.id);
  engine.start(child.id);
  run.status = "running";
}

// The revision id is part of the digest, so an operation key repeated with the same inputs but for
// another revision is a conflict, not a replay.
std::string request_digest(const FlowRevisionRow& revision, const Json& inputs) {
  const auto text = agents::canonical_json(Json{{"inputs", inputs}, {"revisionId", revision.id}});
  return agents::sha256_hex(text.value_or(""));
}

}  // namespace

// A refused request stores no run of its own. A run whose first step cannot be started is still
// returned as created, with the status failed.
std::expected<StartedRun, RunRefusal> start_flow_run(Context& ctx, agents::RunEngine& engine,
                                                     const FlowRow& flow,
                                                     const FlowRevisionRow& revision,
                                                     const RunRequest& request) {
  auto& db = ctx.db;
  const auto digest = request_digest(revision, request.inputs);
  // Looked up ahead of validation and capacity, so a repeated request gets its run even when the
  // owner has no slot left. That run comes back as last saved, without being advanced.
  if (auto earlier = flow_run_by_operation(db, flow.owner_oid, request.operation_key)) {
    if (earlier->flow_id != flow.id || earlier->request_digest != digest) {
      return std::unexpected(RunRefusal{409, "flow_run_conflict"});
    }
    return StartedRun{std::move(*earlier), false};
  }
  // A revision without an inputSchema has no fields, so a single given input is enough to refuse
  // the run.
  const auto fields = read_fields(revision.definition.value("inputSchema", Json()), kMaxFlowInputs);
  if (!fields || !input_value_issues(*fields, request.inputs, "inputs").empty()) {
    return std::unexpected(RunRefusal{422, "invalid_flow_run"});
  }
  const auto chain = linear_chain(revision.definition);
  if (!chain) return std::unexpected(RunRefusal{422, "invalid_flow_run"});
  // Counted as they stand now: a run whose last step has ended since it was saved frees its slot.
  auto active = active_flow_runs_of(db, flow.owner_oid);
  std::erase_if(active, [&](FlowRunRow& run) {
    // Advancing can start the next step of an older run, so this count also writes.
    advance_flow_run(ctx, engine, run);
    return is_finished_flow_run(run.status);
  });
  // The new run is not in the count: with 2 active runs it becomes the third, with 3 it is
  // refused.
  if (static_cast<std::int64_t>(active.size()) >= kMaxActiveRuns) {
    return std::unexpected(RunRefusal{429, "flow_run_capacity"});
  }
  std::vector<FlowRunStep> steps;
  for (const auto& node_id : *chain) {
    const Json* node = find_node(revision.definition, node_id);
    // Positions count from 0 along the chain, not in the order of the nodes list. The node is
    // found because linear_chain returns ids taken from this same definition.
    steps.push_back({static_cast<std::int64_t>(steps.size()), node_id,
                     node->value("revisionId", ""), std::nullopt});
  }
  const auto created = now_text(ctx);
  FlowRunRow run{auth::random_uuid(),
                 flow.id,
                 revision.id,
                 flow.owner_oid,
                 request.trigger_kind,
                 request.operation_key,
                 digest,
                 "queued",
                 request.inputs,
                 created,
                 created};
  // The steps must be stored first: advance_flow_run reads them back by run id, and an empty list
  // would end the run as succeeded.
  insert_flow_run(db, run, steps);
  advance_flow_run(ctx, engine, run);
  return StartedRun{std::move(run), true};
}

// Walks past the steps that succeeded and stops at the first that has not. With A succeeded and B
// unstarted, B is started and the run stays running; the next call passes A again and judges B.
void advance_flow_run(Context& ctx, agents::RunEngine& engine, FlowRunRow& run) {
  if (is_finished_flow_run(run.status)) return;
  auto& db = ctx.db;
  const auto before = run.status;
  const auto steps = flow_run_steps(db, run.id);
  // Holds if the loop passes every step. An empty outcome means the run goes on, with the status
  // set inside the loop.
  std::optional<std::string> outcome = "succeeded";
  for (const auto& step : steps) {
    if (!step.child_run_id) {
      // The steps before this one have succeeded and nothing is under way, so a cancelling run can
      // end at once.
      if (run.status == "cancelling") {
        outcome = "cancelled";
      } else {
        start_step(ctx, engine, run, step, steps);
        outcome = run.status == "failed" ? std::optional<std::string>("failed") : std::nullopt;
      }
      break;
    }
    auto child = agents::load_run(db, *step.child_run_id);
    if (child) engine.refresh(*child);
    if (child && !agents::is_terminal(child->status)) {
      // A step waiting on its owner makes the run wait; cancelling waits for the step to end.
      if (run.status != "cancelling")
        run.status = child->status == "needs_attention" ? "waiting" : "running";
      outcome.reset();
      break;
    }
    // A child that cannot be loaded counts as a failed step. A step that succeeds while the run is
    // cancelling lets the loop go on to the next one, and after the last step the run ends as
    // succeeded.
    if (!child || child->status != "succeeded") {
      outcome = run.status == "cancelling" ? "cancelled" : "failed";
      break;
    }
  }
  if (outcome) run.status = *outcome;
  // Starting a second step leaves the status at running, so updated_at marks changes of status,
  // not the progress of steps.
  if (run.status != before) {
    run.updated_at = now_text(ctx);
    update_flow_run(db, run);
  }
}

Json flow_run_json(const FlowRunRow& run) {
  return {{"runId", run.id},
          {"flowId", run.flow_id},
          {"revisionId", run.revision_id},
          {"status", run.status},
          {"triggerKind", run.trigger_kind},
          {"inputs", run.inputs},
          {"createdAt", run.created_at},
          {"updatedAt", run.updated_at}};
}

// Refreshes the child runs but does not advance the flow run, so a step can show succeeded while
// the run still says running.
Json flow_run_steps_json(Context& ctx, agents::RunEngine& engine, const FlowRunRow& run) {
  Json out = Json::array();
  for (const auto& step : flow_run_steps(ctx.db, run.id)) {
    Json item = {{"nodeId", step.node_id}, {"kind", "agent"}, {"revisionId", step.revision_id}};
    auto child = step.child_run_id ? agents::load_run(ctx.db, *step.child_run_id) : std::nullopt;
    if (child) engine.refresh(*child);
    if (!step.child_run_id) {
      item["status"] = "unstarted";
    } else if (!child) {
      item["status"] = "unavailable";
    } else {
      item["status"] = child->status;
      item["agentId"] = child->agent_id;
      item["childRunId"] = child->id;
      if (child->thread_id) item["threadId"] = *child->thread_id;
    }
    out.push_back(std::move(item));
  }
  return out;
}

void run_flow_schedules(Context& ctx, agents::RunEngine& engine, schedules::TimePoint now) {
  auto& db = ctx.db;
  auto guard = db.lock();
  for (auto& run : active_flow_runs(db)) advance_flow_run(ctx, engine, run);
  for (auto activation : due_activations(db, iso8601(now))) {
    const auto flow = load_flow(db, activation.flow_id);
    const auto revision = load_flow_revision(db, activation.flow_id, activation.revision_id);
    // Without its flow or revision nothing starts. A missing revision also leaves the activation
    // with no next time, which takes it out of due_activations.
    if (flow && revision) {
      const auto due_at = activation.next_run_at.value_or("");
      // One flow and due time give the same 32 hex characters, so if that time comes up again
      // before the activation is saved, start_flow_run finds the run already made.
      const auto key = agents::sha256_hex(flow->id + " " + due_at).substr(0, 32);
      const RunRequest request{"schedule", key, revision->trigger.value("inputs", Json::object())};
      // A refusal is logged and the schedule still moves on below, so a start refused for capacity
      // is not tried again for this due time.
      if (auto started = start_flow_run(ctx, engine, *flow, *revision, request); !started) {
        spdlog::warn("scheduled run of flow {} at {} not started: {}", flow->id, due_at,
                     started.error().error);
      }
    }
    // Each due time runs once: the next one is after now, so a gateway that was down does not
    // catch up on every day it missed.
    activation.next_run_at =
        revision ? next_run_at(revision->trigger, now) : std::optional<std::string>();
    activation.updated_at = iso8601(now);
    save_activation(db, activation);
  }
}

}  // namespace orvia::gateway::flows
