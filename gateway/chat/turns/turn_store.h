#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/turns/turn_log.h"
#include "store/database.h"

namespace orvia::gateway::chat {

using Json = nlohmann::ordered_json;

// Every statement on turns, their events, approvals, questions and tool runs. Callers hold the
// database lock; none of these opens a transaction of its own.

struct TurnRow {
  std::string id;
  std::string thread_id;
  std::string message_id;
  std::string status;
  Json script;
  std::int64_t reserved_seq = 0;
};

void insert_turn(store::Database& db, const TurnRow& turn, std::string_view started_at);
void end_turn(store::Database& db, std::string_view turn_id, std::string_view status,
              const Json& script, std::string_view ended_at);
std::optional<TurnRow> find_turn(store::Database& db, std::string_view turn_id);
// The newest turn on an assistant message.
std::optional<TurnRow> latest_turn_of_message(store::Database& db, std::string_view message_id);
std::vector<TurnRow> running_turns(store::Database& db);
// Raises the turn's reservation of event ids to `seq`.
void reserve_event_ids(store::Database& db, std::string_view turn_id, std::int64_t seq);

// Inserts the event unless one with its id is already stored.
void insert_event(store::Database& db, std::string_view turn_id, std::int64_t seq,
                  std::string_view payload);
std::vector<TurnEvent> load_events(store::Database& db, std::string_view turn_id,
                                   std::int64_t after);

struct ApprovalRow {
  std::string id;
  std::string message_id;
  std::string tool_call_id;
  std::optional<std::string> reason;
  bool ready = false;
  bool decided = false;
  std::optional<std::string> lapsed;  // "expired" or "cancelled": no longer waiting
  bool approved = false;              // once decided
};

void insert_approval(store::Database& db, std::string_view id, std::string_view thread_id,
                     std::string_view turn_id, std::string_view message_id,
                     std::string_view tool_call_id, std::string_view tool_name,
                     const std::optional<std::string>& reason);
// The approval with this id, else the newest one of this tool call.
std::optional<ApprovalRow> find_approval(store::Database& db, std::string_view thread_id,
                                         std::string_view id_or_call);
void mark_approvals_ready(store::Database& db, std::string_view turn_id);
void record_decision(store::Database& db, std::string_view approval_id, bool approved,
                     const std::optional<std::string>& reason, std::string_view decided_at);
// Undecided approvals of a message stop waiting; `lapsed` is "expired" or "cancelled".
void lapse_undecided_approvals(store::Database& db, std::string_view message_id,
                               std::string_view lapsed);

struct QuestionRow {
  std::string interaction_id;
  std::string message_id;
  std::string status;  // pending, answered, superseded, expired
  Json input;
  std::string asked_at;      // when the turn that asked ended
  int pending_for_call = 0;  // pending questions of the thread under this call id
};

void insert_question(store::Database& db, std::string_view interaction_id,
                     std::string_view thread_id, std::string_view turn_id,
                     std::string_view message_id, std::string_view call_id, const Json& input);
std::optional<QuestionRow> find_question(store::Database& db, std::string_view thread_id,
                                         std::string_view call_id);
void record_answer(store::Database& db, std::string_view interaction_id, const Json& answer);
// Pending questions of a message stop waiting: a newer message was sent.
void supersede_pending_questions(store::Database& db, std::string_view message_id);
// A question left unanswered too long stops waiting.
void expire_question(store::Database& db, std::string_view interaction_id);
// Questions still waiting for the user's answer, as the thread read lists them.
Json pending_interactions(store::Database& db, std::string_view thread_id);

// The output a tool call already produced, when it ran.
std::optional<Json> recorded_tool_output(store::Database& db, std::string_view thread_id,
                                         std::string_view call_id);
void record_tool_run(store::Database& db, std::string_view thread_id, std::string_view call_id,
                     std::string_view tool_name, const Json& output, std::string_view ran_at);

struct ToolRunCount {
  std::string call_id;
  std::string tool_name;
  std::int64_t count = 0;
};
std::vector<ToolRunCount> tool_run_counts(store::Database& db, std::string_view thread_id);

}  // namespace orvia::gateway::chat
