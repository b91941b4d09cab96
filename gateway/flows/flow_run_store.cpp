/*
 * Stores flow runs and their steps in two tables and turns rows back into structs. The insert, the
 * selects and the row reader all rely on one column order, so a column added to the list needs a
 * matching change in the placeholders, the binds and the reader. The functions take no lock and
 * open no transaction; that is up to their callers.
 */
#include "flows/flow_run_store.h"

namespace orvia::gateway::flows {

namespace {

constexpr std::string_view kColumns =
    "id, flow_id, revision_id, owner_oid, trigger_kind, operation_key, request_digest, status, "
    "inputs, created_at, updated_at";
// Has to stay the exact opposite of is_finished_flow_run. A status missing from both would belong
// to a run that is neither finished nor found by the active queries.
constexpr std::string_view kActive = "status IN ('queued', 'running', 'waiting', 'cancelling')";

std::string select(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM flow_runs " + std::string(rest);
}

// Reads by position, counting from 0, while binds count from 1: inputs is column 8 here and
// parameter 9 in the insert. Parsing throws if the stored inputs are not valid JSON.
FlowRunRow run_row(const store::Statement& row) {
  return {row.text(0), row.text(1), row.text(2),
          row.text(3), row.text(4), row.text(5),
          row.text(6), row.text(7), Json::parse(row.text(8)),
          row.text(9), row.text(10)};
}

// Takes the statement over, with its parameters already bound, because stepping through the rows
// uses it up.
std::vector<FlowRunRow> all(store::Statement query) {
  std::vector<FlowRunRow> runs;
  while (query.step()) runs.push_back(run_row(query));
  return runs;
}

}  // namespace

bool is_finished_flow_run(std::string_view status) {
  return status == "succeeded" || status == "failed" || status == "cancelled" ||
         status == "expired";
}

// Writes the run first and then one row per step, each as its own statement.
void insert_flow_run(store::Database& db, const FlowRunRow& run,
                     const std::vector<FlowRunStep>& steps) {
  db.prepare("INSERT INTO flow_runs (" + std::string(kColumns) +
             ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, run.id)
      .bind(2, run.flow_id)
      .bind(3, run.revision_id)
      .bind(4, run.owner_oid)
      .bind(5, run.trigger_kind)
      .bind(6, run.operation_key)
      .bind(7, run.request_digest)
      .bind(8, run.status)
      .bind(9, run.inputs.dump())
      .bind(10, run.created_at)
      .bind(11, run.updated_at)
      .run();
  for (const auto& step : steps) {
    db.prepare(
          "INSERT INTO flow_run_steps (run_id, position, node_id, revision_id, child_run_id) "
          "VALUES (?, ?, ?, ?, ?)")
        .bind(1, run.id)
        .bind(2, step.position)
        .bind(3, step.node_id)
        .bind(4, step.revision_id)
        .bind(5, step.child_run_id)
        .run();
  }
}

// Saves the status and the row's updated_at as given. Changes to other fields of the struct are
// not stored.
void update_flow_run(store::Database& db, const FlowRunRow& run) {
  db.prepare("UPDATE flow_runs SET status = ?, updated_at = ? WHERE id = ?")
      .bind(1, run.status)
      .bind(2, run.updated_at)
      .bind(3, run.id)
      .run();
}

// A step has no id of its own; the run and the position together identify it.
void set_step_child(store::Database& db, std::string_view run_id, std::int64_t position,
                    std::string_view child_run_id) {
  db.prepare("UPDATE flow_run_steps SET child_run_id = ? WHERE run_id = ? AND position = ?")
      .bind(1, child_run_id)
      .bind(2, run_id)
      .bind(3, position)
      .run();
}

// Asks for the flow as well as the run, so a run id from another flow finds nothing.
std::optional<FlowRunRow> load_flow_run(store::Database& db, std::string_view flow_id,
                                        std::string_view run_id) {
  auto query = db.prepare(select("WHERE flow_id = ? AND id = ?"));
  query.bind(1, flow_id).bind(2, run_id);
  if (!query.step()) return std::nullopt;
  return run_row(query);
}

// Keys are looked up per owner, so two people using the same key do not get each other's runs.
std::optional<FlowRunRow> flow_run_by_operation(store::Database& db, std::string_view owner_oid,
                                                std::string_view operation_key) {
  auto query = db.prepare(select("WHERE owner_oid = ? AND operation_key = ?"));
  query.bind(1, owner_oid).bind(2, operation_key);
  if (!query.step()) return std::nullopt;
  return run_row(query);
}

// Steps come in position order. The child run id is empty for a step that has no agent run yet.
std::vector<FlowRunStep> flow_run_steps(store::Database& db, std::string_view run_id) {
  auto query = db.prepare(
      "SELECT position, node_id, revision_id, child_run_id FROM flow_run_steps WHERE run_id = ? "
      "ORDER BY position");
  query.bind(1, run_id);
  std::vector<FlowRunStep> steps;
  while (query.step()) {
    steps.push_back({query.integer(0), query.text(1), query.text(2), query.optional_text(3)});
  }
  return steps;
}

std::vector<FlowRunRow> active_flow_runs_of(store::Database& db, std::string_view owner_oid) {
  auto query = db.prepare(select("WHERE owner_oid = ? AND " + std::string(kActive)));
  query.bind(1, owner_oid);
  return all(std::move(query));
}

// Covers all owners, oldest run first, unlike the query for one owner, which promises no order.
std::vector<FlowRunRow> active_flow_runs(store::Database& db) {
  return all(db.prepare(select("WHERE " + std::string(kActive) + " ORDER BY created_at")));
}

// Newest first. Runs with the same created_at are ordered by rowid, so the list does not shuffle
// between reads.
std::vector<FlowRunRow> flow_runs_of(store::Database& db, std::string_view flow_id,
                                     std::int64_t limit) {
  auto query = db.prepare(select("WHERE flow_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?"));
  query.bind(1, flow_id).bind(2, limit);
  return all(std::move(query));
}

}  // namespace orvia::gateway::flows
