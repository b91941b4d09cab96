/*
 * Reads and writes the rows that outlast a turn's in-memory log: turns, their events, approvals,
 * questions and tool runs. Each function that takes the database runs one SQL statement on it and
 * opens no transaction, so a caller groups the writes that must land together. A turn row goes in
 * first and end_turn closes it; approvals and questions carry the turn and message ids, by which
 * later calls move them on in bulk. JSON is stored as text and parsed again on reading, which
 * throws if the text is malformed.
 */
#include "chat/turns/turn_store.h"

namespace orvia::gateway::chat {

namespace {

// turn_of reads these columns by position, so a change in their order has to be made there too.
// The trailing space lets a WHERE clause be appended directly.
constexpr std::string_view kTurnColumns =
    "SELECT id, thread_id, message_id, status, script, reserved_seq FROM chat_turns ";

TurnRow turn_of(const store::Statement& query) {
  return {query.text(0),   query.text(1), query.text(2), query.text(3), Json::parse(query.text(4)),
          query.integer(5)};
}

}  // namespace

// Leaves ended_at out of the insert; end_turn writes it later, along with the final script.
void insert_turn(store::Database& db, const TurnRow& turn, std::string_view started_at) {
  db.prepare(
        "INSERT INTO chat_turns (id, thread_id, message_id, status, script, started_at, "
        "reserved_seq) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, turn.id)
      .bind(2, turn.thread_id)
      .bind(3, turn.message_id)
      .bind(4, turn.status)
      .bind(5, turn.script.dump())
      .bind(6, started_at)
      .bind(7, turn.reserved_seq)
      .run();
}

// The row is matched by id alone, whatever its status, so a second call replaces the status,
// script and end time that the first one wrote.
void end_turn(store::Database& db, std::string_view turn_id, std::string_view status,
              const Json& script, std::string_view ended_at) {
  db.prepare("UPDATE chat_turns SET status = ?, script = ?, ended_at = ? WHERE id = ?")
      .bind(1, status)
      .bind(2, script.dump())
      .bind(3, ended_at)
      .bind(4, turn_id)
      .run();
}

std::optional<TurnRow> find_turn(store::Database& db, std::string_view turn_id) {
  auto query = db.prepare(std::string(kTurnColumns) + "WHERE id = ?");
  if (!query.bind(1, turn_id).step()) return std::nullopt;
  return turn_of(query);
}

// Several turns can share one message; the highest rowid picks the one inserted last.
std::optional<TurnRow> latest_turn_of_message(store::Database& db, std::string_view message_id) {
  auto query =
      db.prepare(std::string(kTurnColumns) + "WHERE message_id = ? ORDER BY rowid DESC LIMIT 1");
  if (!query.bind(1, message_id).step()) return std::nullopt;
  return turn_of(query);
}

// Matches the literal 'running', so callers must pass exactly that text to insert_turn for a turn
// to be found here after a restart.
std::vector<TurnRow> running_turns(store::Database& db) {
  auto query = db.prepare(std::string(kTurnColumns) + "WHERE status = 'running' ORDER BY rowid");
  std::vector<TurnRow> turns;
  while (query.step()) turns.push_back(turn_of(query));
  return turns;
}

// MAX lets the reservation only grow: with 40 stored, a call with 30 leaves 40 and a call with 60
// raises it to 60. Calls may therefore arrive out of order.
void reserve_event_ids(store::Database& db, std::string_view turn_id, std::int64_t seq) {
  db.prepare("UPDATE chat_turns SET reserved_seq = MAX(reserved_seq, ?) WHERE id = ?")
      .bind(1, seq)
      .bind(2, turn_id)
      .run();
}

// OR IGNORE skips a row that would break a uniqueness constraint instead of failing, so the
// payload stored first stays.
void insert_event(store::Database& db, std::string_view turn_id, std::int64_t seq,
                  std::string_view payload) {
  db.prepare("INSERT OR IGNORE INTO chat_turn_events (turn_id, seq, payload) VALUES (?, ?, ?)")
      .bind(1, turn_id)
      .bind(2, seq)
      .bind(3, payload)
      .run();
}

// The bound is exclusive, as in TurnLog::read, so the same last-seen id works as a cursor for both
// the live log and the stored events.
std::vector<TurnEvent> load_events(store::Database& db, std::string_view turn_id,
                                   std::int64_t after) {
  auto query = db.prepare(
      "SELECT seq, payload FROM chat_turn_events WHERE turn_id = ? AND seq > ? ORDER BY seq");
  query.bind(1, turn_id).bind(2, after);
  std::vector<TurnEvent> events;
  while (query.step()) events.push_back({query.integer(0), query.text(1)});
  return events;
}

void insert_approval(store::Database& db, std::string_view id, std::string_view thread_id,
                     std::string_view turn_id, std::string_view message_id,
                     std::string_view tool_call_id, std::string_view tool_name,
                     const std::optional<std::string>& reason) {
  db.prepare(
        "INSERT INTO chat_approvals (id, thread_id, turn_id, message_id, tool_call_id, "
        "tool_name, reason) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, thread_id)
      .bind(3, turn_id)
      .bind(4, message_id)
      .bind(5, tool_call_id)
      .bind(6, tool_name)
      .bind(7, reason)
      .run();
}

// The numbered parameters let one bound value be tested against both the approval id and the tool
// call id. When several rows match, the one inserted last wins.
std::optional<ApprovalRow> find_approval(store::Database& db, std::string_view thread_id,
                                         std::string_view id_or_call) {
  auto query = db.prepare(
      "SELECT id, message_id, tool_call_id, reason, ready, approved, lapsed FROM chat_approvals "
      "WHERE thread_id = ?1 AND (id = ?2 OR tool_call_id = ?2) ORDER BY rowid DESC LIMIT 1");
  if (!query.bind(1, thread_id).bind(2, id_or_call).step()) return std::nullopt;
  // The approved column has three states, split here into two flags. NULL gives false and false, 0
  // gives true and false, 1 gives true and true; without the first flag a refusal would look the
  // same as no decision yet.
  return ApprovalRow{query.text(0),          query.text(1),
                     query.text(2),          query.optional_text(3),
                     query.integer(4) != 0,  !query.is_null(5),
                     query.optional_text(6), !query.is_null(5) && query.integer(5) != 0};
}

void mark_approvals_ready(store::Database& db, std::string_view turn_id) {
  db.prepare("UPDATE chat_approvals SET ready = 1 WHERE turn_id = ?").bind(1, turn_id).run();
}

void record_decision(store::Database& db, std::string_view approval_id, bool approved,
                     const std::optional<std::string>& reason, std::string_view decided_at) {
  db.prepare(
        "UPDATE chat_approvals SET approved = ?, decision_reason = ?, decided_at = ? WHERE id = ?")
      .bind(1, approved)
      .bind(2, reason)
      .bind(3, decided_at)
      .bind(4, approval_id)
      .run();
}

// Touches only approvals with neither a decision nor an earlier lapse, so a recorded answer and
// the first lapse text both survive a repeated call. Setting ready as well covers rows that
// mark_approvals_ready has not reached; approved stays NULL.
void lapse_undecided_approvals(store::Database& db, std::string_view message_id,
                               std::string_view lapsed) {
  db.prepare(
        "UPDATE chat_approvals SET lapsed = ?, ready = 1 "
        "WHERE message_id = ? AND approved IS NULL AND lapsed IS NULL")
      .bind(1, lapsed)
      .bind(2, message_id)
      .run();
}

void insert_question(store::Database& db, std::string_view interaction_id,
                     std::string_view thread_id, std::string_view turn_id,
                     std::string_view message_id, std::string_view call_id, const Json& input) {
  db.prepare(
        "INSERT INTO chat_interactions (interaction_id, thread_id, turn_id, message_id, "
        "call_id, kind, status, input) VALUES (?, ?, ?, ?, ?, 'question', 'pending', ?)")
      .bind(1, interaction_id)
      .bind(2, thread_id)
      .bind(3, turn_id)
      .bind(4, message_id)
      .bind(5, call_id)
      .bind(6, input.dump())
      .run();
}

// Returns the newest question for the call, plus a count of all pending ones under the same thread
// and call id. If an older row is pending and the newest is answered, the status reads 'answered'
// and the count is 1. The LEFT JOIN keeps a question whose turn row is absent; its end time is
// then empty, just as for a turn that has not ended.
std::optional<QuestionRow> find_question(store::Database& db, std::string_view thread_id,
                                         std::string_view call_id) {
  auto query = db.prepare(
      "SELECT i.interaction_id, i.message_id, i.status, i.input, COALESCE(t.ended_at, ''), "
      "(SELECT COUNT(*) FROM chat_interactions p "
      " WHERE p.thread_id = i.thread_id AND p.call_id = i.call_id AND p.status = 'pending') "
      "FROM chat_interactions i LEFT JOIN chat_turns t ON t.id = i.turn_id "
      "WHERE i.thread_id = ? AND i.call_id = ? ORDER BY i.rowid DESC LIMIT 1");
  if (!query.bind(1, thread_id).bind(2, call_id).step()) return std::nullopt;
  return QuestionRow{query.text(0), query.text(1),
                     query.text(2), Json::parse(query.text(3)),
                     query.text(4), static_cast<int>(query.integer(5))};
}

void record_answer(store::Database& db, std::string_view interaction_id, const Json& answer) {
  db.prepare(
        "UPDATE chat_interactions SET status = 'answered', answer = ? WHERE interaction_id = ?")
      .bind(1, answer.dump())
      .bind(2, interaction_id)
      .run();
}

// Questions of the message that are already answered or expired keep their status.
void supersede_pending_questions(store::Database& db, std::string_view message_id) {
  db.prepare(
        "UPDATE chat_interactions SET status = 'superseded' "
        "WHERE message_id = ? AND status = 'pending'")
      .bind(1, message_id)
      .run();
}

// The status test keeps a late expiry from overwriting an answer that was recorded first.
void expire_question(store::Database& db, std::string_view interaction_id) {
  db.prepare(
        "UPDATE chat_interactions SET status = 'expired' "
        "WHERE interaction_id = ? AND status = 'pending'")
      .bind(1, interaction_id)
      .run();
}

Json pending_interactions(store::Database& db, std::string_view thread_id) {
  auto query = db.prepare(
      "SELECT interaction_id, message_id, call_id, input FROM chat_interactions "
      "WHERE thread_id = ? AND status = 'pending' ORDER BY rowid");
  query.bind(1, thread_id);
  // A default Json is null, so without this a thread with no pending question would yield null
  // instead of an empty array.
  Json out = Json::array();
  while (query.step()) {
    // Every inner pair starts with a string, which makes the list a JSON object; ordered_json
    // keeps the keys in the order written here.
    out.push_back({{"kind", "question"},
                   {"status", "pending"},
                   {"threadId", thread_id},
                   {"messageId", query.text(1)},
                   {"callId", query.text(2)},
                   {"input", Json::parse(query.text(3))},
                   {"interactionId", query.text(0)}});
  }
  return out;
}

// Takes the earliest run of the call, so later runs do not change the result. An empty optional
// means no run is recorded, which differs from a run whose output was JSON null.
std::optional<Json> recorded_tool_output(store::Database& db, std::string_view thread_id,
                                         std::string_view call_id) {
  auto query = db.prepare(
      "SELECT output FROM chat_tool_runs WHERE thread_id = ? AND call_id = ? "
      "ORDER BY id LIMIT 1");
  if (!query.bind(1, thread_id).bind(2, call_id).step()) return std::nullopt;
  return Json::parse(query.text(0));
}

// Adds a row on every call, even for a call id that already has one; tool_run_counts relies on
// this to show repeats.
void record_tool_run(store::Database& db, std::string_view thread_id, std::string_view call_id,
                     std::string_view tool_name, const Json& output, std::string_view ran_at) {
  db.prepare(
        "INSERT INTO chat_tool_runs (thread_id, call_id, tool_name, output, ran_at) "
        "VALUES (?, ?, ?, ?, ?)")
      .bind(1, thread_id)
      .bind(2, call_id)
      .bind(3, tool_name)
      .bind(4, output.dump())
      .bind(5, ran_at)
      .run();
}

// Groups are ordered by their first run: runs of call a, call b and a again give a with 2, then b
// with 1. A call that never ran has no entry, rather than a zero.
std::vector<ToolRunCount> tool_run_counts(store::Database& db, std::string_view thread_id) {
  auto query = db.prepare(
      "SELECT call_id, tool_name, COUNT(*) FROM chat_tool_runs WHERE thread_id = ? "
      "GROUP BY call_id, tool_name ORDER BY MIN(id)");
  query.bind(1, thread_id);
  std::vector<ToolRunCount> counts;
  while (query.step()) counts.push_back({query.text(0), query.text(1), query.integer(2)});
  return counts;
}

}  // namespace orvia::gateway::chat
