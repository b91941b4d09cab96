/*
 * Stores agent runs in SQL and reads them back as whole RunRow values. The reads that return a
 * RunRow share one path: select_runs puts a WHERE clause after a fixed column list and join, the
 * function binds the placeholders, and run_row turns the current row into a struct by column
 * position. Writes bind the fields one by one in the order of their own SQL text, and run_json
 * shapes a loaded row for a reply. Nothing here opens a transaction, so a caller whose writes must
 * land together wraps them itself.
 */
#include "agents/run_store.h"

namespace orvia::gateway::agents {

namespace {

// The order is a contract with run_row, which reads by position from 0 (id) to 19 (finished_at); a
// column put in the middle shifts every index after it. The r. prefix is needed because the joined
// agents table has an id and a status too.
constexpr std::string_view kRunColumns =
    "r.id, r.agent_id, r.revision_id, r.started_by_oid, r.trigger_kind, r.test_mode, r.status, "
    "r.ended_reason, r.inputs, r.step_count, r.error, r.thread_id, r.approval_id, r.result, "
    "r.draft_hash, r.draft_version, r.operation_key, r.request_digest, r.started_at, "
    "r.finished_at";

// NULL is tested first, so an absent number stays distinct from a stored 0.
std::optional<std::int64_t> optional_integer(const store::Statement& row, int column) {
  return row.is_null(column) ? std::nullopt : std::optional(row.integer(column));
}

// Fills RunRow by position, so the values must follow its member order as well as kRunColumns; two
// text members swapped would still compile. inputs is parsed without a NULL check and must hold
// JSON text, while a NULL result becomes JSON null. Malformed JSON in either one throws.
RunRow run_row(const store::Statement& row) {
  return {row.text(0),
          row.text(1),
          row.text(2),
          row.text(3),
          row.text(4),
          row.optional_text(5),
          row.text(6),
          row.optional_text(7),
          Json::parse(row.text(8)),
          row.integer(9),
          row.optional_text(10),
          row.optional_text(11),
          row.optional_text(12),
          row.is_null(13) ? Json(nullptr) : Json::parse(row.text(13)),
          row.optional_text(14),
          optional_integer(row, 15),
          row.optional_text(16),
          row.optional_text(17),
          row.text(18),
          row.optional_text(19)};
}

// The join lets a clause test the agent's owner and status, and it also hides a run whose agent
// row is gone. The clause becomes part of the SQL text, so values go in through ? placeholders.
std::string select_runs(std::string_view where) {
  return "SELECT " + std::string(kRunColumns) +
         " FROM agent_runs r JOIN agents a ON a.id = r.agent_id " + std::string(where);
}

// Expects a query with its values already bound and steps it to the end; no match gives an empty
// vector.
std::vector<RunRow> run_rows(store::Statement& query) {
  std::vector<RunRow> runs;
  while (query.step()) runs.push_back(run_row(query));
  return runs;
}

void bind_optional(store::Statement& statement, int index,
                   const std::optional<std::int64_t>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index, std::nullopt);
  }
}

// A JSON null is stored as SQL NULL, not as the text "null", and run_row turns it back into JSON
// null.
std::optional<std::string> dumped(const Json& value) {
  return value.is_null() ? std::nullopt : std::optional(value.dump());
}

}  // namespace

// The two statuses open_runs looks for, running and needs_attention, are not terminal, and neither
// is an unknown string.
bool is_terminal(std::string_view status) {
  return status == "succeeded" || status == "failed" || status == "abandoned" ||
         status == "expired";
}

void insert_run(store::Database& db, const RunRow& run) {
  auto insert = db.prepare(
      "INSERT INTO agent_runs (id, agent_id, revision_id, started_by_oid, trigger_kind, "
      "test_mode, status, ended_reason, inputs, step_count, error, thread_id, approval_id, "
      "result, draft_hash, draft_version, operation_key, request_digest, started_at, "
      "finished_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, run.id)
      .bind(2, run.agent_id)
      .bind(3, run.revision_id)
      .bind(4, run.started_by_oid)
      .bind(5, run.trigger_kind)
      .bind(6, run.test_mode)
      .bind(7, run.status)
      .bind(8, run.ended_reason)
      .bind(9, run.inputs.dump())
      .bind(10, run.step_count)
      .bind(11, run.error)
      .bind(12, run.thread_id)
      .bind(13, run.approval_id)
      .bind(14, dumped(run.result))
      .bind(15, run.draft_hash);
  // An optional integer goes through the helper, so the chain stops at 15 and takes up again at
  // 17.
  bind_optional(insert, 16, run.draft_version);
  insert.bind(17, run.operation_key)
      .bind(18, run.request_digest)
      .bind(19, run.started_at)
      .bind(20, run.finished_at)
      .run();
}

// Saves only what changes while a run proceeds; a change to its inputs, revision, draft fields or
// operation key is silently dropped. The listed columns are all overwritten, with NULL where the
// optional is empty, so pass a complete row and not a partly filled one.
void update_run(store::Database& db, const RunRow& run) {
  db.prepare(
        "UPDATE agent_runs SET status = ?, ended_reason = ?, step_count = ?, error = ?, "
        "thread_id = ?, approval_id = ?, result = ?, finished_at = ? WHERE id = ?")
      .bind(1, run.status)
      .bind(2, run.ended_reason)
      .bind(3, run.step_count)
      .bind(4, run.error)
      .bind(5, run.thread_id)
      .bind(6, run.approval_id)
      .bind(7, dumped(run.result))
      .bind(8, run.finished_at)
      .bind(9, run.id)
      .run();
}

// Filters on nothing but the id, so tests, other people's runs and runs of archived agents come
// back too; the caller checks access, as read_test_run does.
std::optional<RunRow> load_run(store::Database& db, std::string_view id) {
  auto query = db.prepare(select_runs("WHERE r.id = ?"));
  if (!query.bind(1, id).step()) return std::nullopt;
  return run_row(query);
}

// rowid settles the order of runs with an equal started_at, the later insert first.
std::vector<RunRow> agent_runs(store::Database& db, std::string_view agent_id, std::int64_t limit) {
  auto query =
      db.prepare(select_runs("WHERE r.agent_id = ? AND r.test_mode IS NULL "
                             "ORDER BY r.started_at DESC, r.rowid DESC LIMIT ?"));
  query.bind(1, agent_id).bind(2, limit);
  return run_rows(query);
}

// Goes by who started the run, not by who owns the agent. start_test takes both of its limits from
// this list, so it has to hold tests and ordinary runs alike.
std::vector<RunRow> open_runs(store::Database& db, std::string_view oid) {
  auto query = db.prepare(
      select_runs("WHERE r.started_by_oid = ? AND r.status IN ('running', 'needs_attention') "
                  "AND a.status != 'archived' ORDER BY r.started_at DESC, r.rowid DESC"));
  query.bind(1, oid);
  return run_rows(query);
}

// Goes by the agent's owner, so it includes runs that other people started on that person's
// agents.
std::vector<RunRow> runs_of(store::Database& db, std::string_view oid) {
  auto query = db.prepare(
      select_runs("WHERE a.owner_oid = ? AND r.test_mode IS NULL AND a.status != 'archived' "
                  "ORDER BY r.started_at DESC, r.rowid DESC"));
  query.bind(1, oid);
  return run_rows(query);
}

// Leaves out runs in needs_attention, but takes in tests and runs of archived agents.
std::vector<std::string> running_run_ids(store::Database& db) {
  auto query = db.prepare("SELECT id FROM agent_runs WHERE status = 'running'");
  std::vector<std::string> ids;
  while (query.step()) ids.push_back(query.text(0));
  return ids;
}

std::optional<RunRow> latest_test(store::Database& db, std::string_view oid,
                                  std::string_view agent_id) {
  auto query = db.prepare(
      select_runs("WHERE r.started_by_oid = ? AND r.agent_id = ? AND r.test_mode IS NOT NULL "
                  "ORDER BY r.started_at DESC, r.rowid DESC LIMIT 1"));
  if (!query.bind(1, oid).bind(2, agent_id).step()) return std::nullopt;
  return run_row(query);
}

// The agent is not part of the lookup: a key used again for a different agent still finds the
// first test, which lets start_test report the conflict.
std::optional<RunRow> test_by_operation(store::Database& db, std::string_view oid,
                                        std::string_view operation_key) {
  auto query = db.prepare(select_runs("WHERE r.started_by_oid = ? AND r.operation_key = ?"));
  if (!query.bind(1, oid).bind(2, operation_key).step()) return std::nullopt;
  return run_row(query);
}

// The name is passed in because a RunRow knows its agent only by id. Absent values are written as
// null, so the reply has the same keys for every run.
Json run_json(const RunRow& run, std::string_view agent_name) {
  auto optional = [](const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
  };
  return {{"runId", run.id},
          {"agentId", run.agent_id},
          {"agentName", agent_name},
          {"revisionId", run.revision_id},
          {"status", run.status},
          {"endedReason", optional(run.ended_reason)},
          {"startedAt", run.started_at},
          {"finishedAt", optional(run.finished_at)},
          {"stepCount", run.step_count},
          {"triggerKind", run.trigger_kind},
          {"error", optional(run.error)},
          {"threadId", optional(run.thread_id)},
          {"link", "/agents/" + run.agent_id + "?tab=runs&run=" + run.id},
          {"result", run.result},
          {"inputs", run.inputs}};
}

}  // namespace orvia::gateway::agents
