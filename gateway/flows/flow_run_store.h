#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flows/flow_store.h"

namespace orvia::gateway::flows {

// Every statement on flow runs and their steps. Callers hold the database lock.

struct FlowRunRow {
  std::string id;
  std::string flow_id;
  std::string revision_id;
  std::string owner_oid;
  std::string trigger_kind;  // manual or schedule
  std::string operation_key;
  std::string request_digest;  // what the operation key asked for
  std::string status;
  Json inputs;
  std::string created_at;
  std::string updated_at;
};

struct FlowRunStep {
  std::int64_t position = 0;
  std::string node_id;
  std::string revision_id;
  std::optional<std::string> child_run_id;  // the agent run, once the step started
};

void insert_flow_run(store::Database& db, const FlowRunRow& run,
                     const std::vector<FlowRunStep>& steps);
void update_flow_run(store::Database& db, const FlowRunRow& run);
void set_step_child(store::Database& db, std::string_view run_id, std::int64_t position,
                    std::string_view child_run_id);
std::optional<FlowRunRow> load_flow_run(store::Database& db, std::string_view flow_id,
                                        std::string_view run_id);
std::optional<FlowRunRow> flow_run_by_operation(store::Database& db, std::string_view owner_oid,
                                                std::string_view operation_key);
std::vector<FlowRunStep> flow_run_steps(store::Database& db, std::string_view run_id);
// Runs not yet ended as last saved: the person's (capacity), or everyone's (the scheduler moves
// them on).
std::vector<FlowRunRow> active_flow_runs_of(store::Database& db, std::string_view owner_oid);
std::vector<FlowRunRow> active_flow_runs(store::Database& db);
// The flow's runs, newest first.
std::vector<FlowRunRow> flow_runs_of(store::Database& db, std::string_view flow_id,
                                     std::int64_t limit);

bool is_finished_flow_run(std::string_view status);

}  // namespace orvia::gateway::flows
