#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace orvia::gateway::agents {

using Json = nlohmann::ordered_json;

// Every statement on agent runs, draft tests included. Callers hold the database lock.

struct RunRow {
  std::string id;
  std::string agent_id;
  std::string revision_id;
  std::string started_by_oid;
  std::string trigger_kind;              // manual, form, schedule, …
  std::optional<std::string> test_mode;  // fixture or connected for a draft test
  std::string status = "running";
  std::optional<std::string> ended_reason;
  Json inputs = Json::object();
  std::int64_t step_count = 0;
  std::optional<std::string> error;
  std::optional<std::string> thread_id;
  std::optional<std::string> approval_id;  // what the run waits for, in its thread
  Json result;                             // null until it succeeds
  std::optional<std::string> draft_hash;   // a test's: the saved draft it was started on
  std::optional<std::int64_t> draft_version;
  std::optional<std::string> operation_key;
  std::optional<std::string> request_digest;  // a test's: what its operation key asked for
  std::string started_at;
  std::optional<std::string> finished_at;
};

bool is_terminal(std::string_view status);

void insert_run(store::Database& db, const RunRow& run);
void update_run(store::Database& db, const RunRow& run);
std::optional<RunRow> load_run(store::Database& db, std::string_view id);
// The agent's runs (not its tests), newest first.
std::vector<RunRow> agent_runs(store::Database& db, std::string_view agent_id, std::int64_t limit);
// The person's runs and tests of live agents that are still running or waiting.
std::vector<RunRow> open_runs(store::Database& db, std::string_view oid);
// The person's runs (not tests) of live agents, for summaries.
std::vector<RunRow> runs_of(store::Database& db, std::string_view oid);
std::vector<std::string> running_run_ids(store::Database& db);
std::optional<RunRow> latest_test(store::Database& db, std::string_view oid,
                                  std::string_view agent_id);
std::optional<RunRow> test_by_operation(store::Database& db, std::string_view oid,
                                        std::string_view operation_key);

// The run as a poll answers it and run lists carry it.
Json run_json(const RunRow& run, std::string_view agent_name);

}  // namespace orvia::gateway::agents
