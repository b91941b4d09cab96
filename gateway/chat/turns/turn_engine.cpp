/*
 * Runs assistant turns: it claims a chat thread, streams a scripted answer chunk by chunk and
 * stores the finished message. A start call reserves the thread, writes the turn to the store and
 * launches a Runner, which sends each chunk to the turn's log and event writer and applies it to
 * its own copy of the message. When the stream ends, the Runner saves the message, ends the turn
 * and releases the thread. Claims, logs, stop requests and wakers are shared between threads under
 * mutex_. Turns still marked as running at construction are closed as interrupted.
 */
#include "chat/turns/turn_engine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <functional>
#include <vector>

#include "auth/secrets.h"
#include "chat/assistant/scenarios.h"
#include "chat/assistant/scripted_documents.h"
#include "chat/assistant/tool_catalogue.h"
#include "chat/permissions/approval_policy.h"
#include "chat/permissions/permission_store.h"
#include "chat/turns/message_assembly.h"
#include "chat/turns/turn_store.h"

namespace orvia::gateway::chat {

namespace asio = boost::asio;

namespace {

// Coroutine parameters here are mostly taken by value because the body outlives the call
// expression. Where a Step or PlannedCall is passed by reference, the awaiting coroutine's frame
// keeps it alive.
template <typename T = void>
using Task = asio::awaitable<T>;

// Turns mostly wait for their next chunk's slot; a few threads run all of them, and two more
// save the turns that end.
constexpr int kTurnThreads = 8;
constexpr int kStoreThreads = 2;

constexpr std::string_view kInterruptedText = "The gateway stopped before this turn finished.";
constexpr std::string_view kStoppedCallText = "Stopped before it finished.";
constexpr std::string_view kNotAnsweredText = "Not answered: a newer message was sent.";
// Event ids are reserved in durable blocks of this size before any of them goes out, so ids a
// client saw are never handed out again after a crash.
constexpr std::int64_t kEventIdBlock = 64;
constexpr auto kStopWait = std::chrono::seconds(5);

// Stored with the turn so that start_continuation() can pick up the same scenario at the right
// step.
Json script_json(const std::string& scenario, int step, const std::string& model) {
  return {{"scenario", scenario}, {"step", step}, {"model", model}};
}

// Words with the whitespace that follows them: the unit the assistant streams.
std::vector<std::string> tokens_of(const std::string& text) {
  // The tokens joined together give back the exact text. For example, "a  b c" gives "a  ", "b "
  // and "c", while leading whitespace becomes a token of its own. Every pass takes at least one
  // character, so the loop ends, and empty text gives no tokens.
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    tokens.push_back(text.substr(start, end - start));
    start = end;
  }
  return tokens;
}

// Returns copies of the parts, so a caller can go through them while the chunks it emits change
// the message. The message must already hold parts, since reading a missing key of a const Json is
// undefined.
Json current_step_tool_parts(const Json& message) {
  Json calls = Json::array();
  const auto& parts = message["parts"];
  for (std::size_t i = current_step_start(parts); i < parts.size(); ++i) {
    if (is_tool_part(parts[i])) calls.push_back(parts[i]);
  }
  return calls;
}

// An approval stops waiting in two ways: a decision moves the state on, or a resolution is added
// while the state stays approval-requested. Both have to be checked.
bool waits_for_decision(const Json& part) {
  return part.value("state", "") == "approval-requested" && part.contains("approval") &&
         !part["approval"].contains("resolution");
}

bool is_open_question(const Json& part) {
  const std::string state = part.value("state", "");
  return tool_name_of(part) == kQuestionTool &&
         (state == "input-streaming" || state == "input-available");
}

bool is_answered_question(const Json& part) {
  return tool_name_of(part) == kQuestionTool && part.value("state", "") == "output-available" &&
         part["output"].is_object() && part["output"].value("status", "") == "answered";
}

// A continuation has work when the current step holds a decided call without its result or an
// answered question, and nothing in it still waits for the user.
bool has_work_to_continue(const Json& message) {
  // One waiting part outweighs any finished one. With two calls, one approved and one undecided,
  // the result is false; once the second is decided either way it is true, because a denial also
  // has to be reported.
  bool work = false;
  for (const auto& part : current_step_tool_parts(message)) {
    if (waits_for_decision(part) || is_open_question(part)) return false;
    if (part.value("state", "") == "approval-responded" || is_answered_question(part)) {
      work = true;
    }
  }
  return work;
}

// The tool's output for this call: the recorded one when the call already ran, else it runs now
// and its output is recorded. Callers hold the lock and a transaction.
Json run_call_once(store::Database& db, const std::string& thread_id, const std::string& call_id,
                   const std::string& tool, const Json& input, const std::string& now,
                   const std::function<Json()>& run = {}) {
  // The record is looked up by thread and call id, so a call that ran in an earlier turn gives the
  // same output here without running again.
  if (auto recorded = recorded_tool_output(db, thread_id, call_id)) return std::move(*recorded);
  Json output = run ? run() : run_tool(tool, input);
  record_tool_run(db, thread_id, call_id, tool, output, now);
  return output;
}

// Undecided approvals of a turn that did not get to its end lapse; their cards stop waiting.
void cancel_undecided_approvals(store::Database& db, Json& message) {
  // Updates the message and the approval rows together, so the stored card and the table agree.
  // The caller still has to save the message.
  for (auto& part : message["parts"]) {
    if (is_tool_part(part) && waits_for_decision(part)) {
      part["approval"]["resolution"] = "cancelled";
    }
  }
  lapse_undecided_approvals(db, message.value("id", ""), "cancelled");
}

// Before a new user message: decided calls of the previous answer get their outcome, undecided
// approvals and pending questions are passed over. True when the message changed.
bool settle_left_calls(store::Database& db, const std::string& thread_id, Json& message,
                       const std::string& now) {
  // Goes through the whole message, not just its current step. It needs the store lock and a
  // transaction from the caller, because it may run tools and change approval and question rows
  // along with the message, which the caller then saves.
  bool changed = false;
  for (auto& part : message["parts"]) {
    if (!is_tool_part(part)) continue;
    if (part.value("state", "") == "approval-responded") {
      if (part["approval"].value("approved", false)) {
        part["output"] =
            run_call_once(db, thread_id, part.value("toolCallId", ""), tool_name_of(part),
                          part.value("input", Json::object()), now);
        part["state"] = "output-available";
      } else {
        // A denied call gets its final state without running, so nothing is recorded for it.
        part["state"] = "output-denied";
      }
      changed = true;
    } else if (waits_for_decision(part)) {
      part["approval"]["resolution"] = "expired";
      changed = true;
    } else if (is_open_question(part)) {
      part["state"] = "output-error";
      part["errorText"] = kNotAnsweredText;
      changed = true;
    }
  }
  if (changed) {
    const std::string message_id = message.value("id", "");
    // The rows are updated once for the whole message after the loop, and left alone if no part
    // changed.
    lapse_undecided_approvals(db, message_id, "expired");
    supersede_pending_questions(db, message_id);
  }
  return changed;
}

void save_message(store::Database& db, const std::string& thread_id, const Json& message,
                  bool is_new, const std::string& now) {
  if (is_new) {
    insert_message(db, thread_id, message, now);
  } else {
    update_message(db, message);
  }
}

}  // namespace

// What a Runner needs to stream one turn, filled in by start_user_turn() or start_continuation().
// The message here is only the starting state: MessageAssembly takes its own copy and the chunks
// change that one.
struct TurnEngine::TurnRun {
  std::shared_ptr<TurnLog> log;
  std::string thread_id;
  std::string owner_oid;
  std::string approval_mode;
  std::string scenario;
  // The step to play next. It goes up only after a step ran to its end, so the value saved with a
  // paused turn is the one its continuation starts from.
  int step = 0;
  std::string model;
  Json message;
  // Tells save_end() whether to insert the message or update it. A continuation extends a message
  // that is already stored.
  bool new_message = true;
  bool continuation = false;
};

// A question asked during the stream, kept in memory until save_end() stores it with the message
// it belongs to.
struct Question {
  std::string interaction_id;
  std::string call_id;
  Json input;
};

// Emits one turn: paces and appends its chunks, keeps the assembled message, saves the end.
// A coroutine on its own strand; between chunks it waits on a timer and holds no thread.
class TurnEngine::Runner {
 public:
  Runner(TurnEngine& engine, std::unique_ptr<TurnRun> run, asio::steady_timer& timer)
      : engine_(engine), run_(std::move(run)), assembly_(run_->message), timer_(timer) {}

  Task<> operator()() {
    try {
      co_await stream();
      // Set before the hand-over to the store threads, so a send that arrives while the turn is
      // being saved is told that the chat is busy saving, not that a turn is running.
      engine_.set_phase(run_->thread_id, Phase::settling);
      // Saving the end waits for the event writer and the store: not on the pacing threads,
      // where it would hold back every other turn's next chunk.
      co_await asio::co_spawn(*engine_.store_pool_, settle(), asio::use_awaitable);
    } catch (const std::exception& error) {
      spdlog::error("turn {} failed: {}", turn_id(), error.what());
    }
    // After a normal save this repeats what save_end() did; after an exception it is what frees
    // the thread and ends the log. The repeat cannot drop a newer turn's claim, since release()
    // compares turn ids, but the log's end() has to accept a second call.
    engine_.release(run_->thread_id, turn_id());
    run_->log->end();
  }

 private:
  // Once set to something other than none, halt_ stays set for the rest of the turn. Then pace()
  // returns at once and running() is false, so the remaining steps of the coroutine pass quickly
  // without sending their paced chunks.
  enum class Halt { none, interrupted, stopped };

  const std::string& turn_id() const { return run_->log->turn_id(); }

  // Waits for the next chunk's slot on the schedule; running() then tells whether it is to be
  // sent. A stop or the engine's shutdown cancels the wait.
  Task<> pace() {
    if (halt_ != Halt::none) co_return;
    // The slot is counted from the previous slot, not from now, so small delays do not add up. At
    // 50 chunks a second the slots are 20 ms apart, and after a 200 ms delay about ten chunks go
    // out without waiting until the schedule is met again.
    next_emit_ += period();
    const auto now = std::chrono::steady_clock::now();
    // After a long stall start a fresh schedule instead of bursting to catch up.
    if (next_emit_ < now - std::chrono::seconds(1)) next_emit_ = now;
    // A stop that arrives after this check is not missed: the waker posts its cancel to this
    // strand, where it can run only once the coroutine has suspended in the wait.
    if (!engine_.halted(turn_id()) && next_emit_ > now) {
      timer_.expires_at(next_emit_);
      co_await timer_.async_wait(asio::as_tuple(asio::use_awaitable));
    }
    if (engine_.halted(turn_id())) {
      // A stop request wins over a shutdown when both are present, so the turn ends as stopped.
      halt_ = engine_.stop_requested(turn_id()) ? Halt::stopped : Halt::interrupted;
    }
  }

  bool running() const { return halt_ == Halt::none; }

  void publish(std::string payload) {
    // The reservation is written before the id is used. The first block of 64 came with the turn
    // row, so once id 64 has been issued the limit is raised to 128 before the next event is
    // appended. This takes the store lock, so no caller may hold it already.
    if (issued_ == reserved_) {
      reserved_ += kEventIdBlock;
      auto guard = engine_.ctx_.db.lock();
      reserve_event_ids(engine_.ctx_.db, turn_id(), reserved_);
    }
    // The log gets the payload first because the writer takes it by move.
    const auto id = run_->log->append(payload);
    issued_ = id;
    engine_.writer_.add(turn_id(), id, std::move(payload));
  }

  // Publishes before applying, so if publishing throws, the message does not hold a chunk that was
  // never sent. Callers on the paced path check running() first; the endings of halted turns call
  // this directly.
  void emit_now(const Json& chunk) {
    publish(chunk.dump());
    assembly_.apply(chunk);
  }

  // Deltas are most of a turn: written out directly rather than built as JSON objects.
  Task<> emit_delta(std::string kind, std::string id, std::string delta) {
    co_await pace();
    if (!running()) co_return;
    // The kind goes in unescaped because callers pass only text or reasoning. The id and delta go
    // through Json, which adds the quotes and escapes.
    publish("{\"type\":\"" + kind + "-delta\",\"id\":" + Json(id).dump() +
            ",\"delta\":" + Json(delta).dump() + "}");
    assembly_.append_delta(kind == "reasoning", id, delta);
  }

  std::chrono::steady_clock::duration period() const {
    // The rate is in chunks per second and may be fractional, so the division is done in double
    // and then cut to clock ticks.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / engine_.settings_.token_rate));
  }

  std::string part_id(std::string_view kind) {
    // The first text part of a turn whose id begins with 3f2a9c1e gets text-3f2a9c1e-1. The
    // counter is shared by text and reasoning and starts over each turn; the turn prefix keeps a
    // continuation's parts apart from the earlier ones in the same message.
    return std::string(kind) + "-" + turn_id().substr(0, 8) + "-" + std::to_string(++parts_);
  }

  Task<> emit_text(std::string kind, std::string text) {
    const std::string id = part_id(kind);
    const std::string type(kind);
    co_await pace();
    if (running()) emit_now({{"type", type + "-start"}, {"id", id}});
    for (const auto& token : tokens_of(text)) {
      co_await emit_delta(type, id, token);
    }
    co_await pace();
    if (running()) emit_now({{"type", type + "-end"}, {"id", id}});
  }

  Task<> emit_tool_input(std::string call_id, std::string tool, Json input) {
    co_await pace();
    if (running())
      emit_now({{"type", "tool-input-start"}, {"toolCallId", call_id}, {"toolName", tool}});
    const std::string text = input.dump();
    const std::size_t half = text.size() / 2;
    for (const auto& piece : {text.substr(0, half), text.substr(half)}) {
      co_await pace();
      if (running())
        emit_now(
            {{"type", "tool-input-delta"}, {"toolCallId", call_id}, {"inputTextDelta", piece}});
    }
    co_await pace();
    if (running())
      emit_now({{"type", "tool-input-available"},
                {"toolCallId", call_id},
                {"toolName", tool},
                {"input", input}});
  }

  // Runs the call unless it already ran; its output is recorded before it is streamed, so no
  // restart or retry runs it a second time.
  Task<> emit_tool_output(std::string call_id, std::string tool, Json input) {
    co_await pace();
    if (!running()) co_return;
    auto& db = engine_.ctx_.db;
    Json output;
    {
      // The guard has to go out of scope before emit_now(), since publish() may take the same lock
      // to reserve more event ids.
      auto guard = db.lock();
      const std::string now = iso8601(engine_.ctx_.config.clock());
      output = store::in_transaction(db, [&] {
        return run_call_once(db, run_->thread_id, call_id, tool, input, now, runner(tool, input));
      });
    }
    emit_now({{"type", "tool-output-available"}, {"toolCallId", call_id}, {"output", output}});
  }

  // Tools whose run needs more than their input: a scripted document is stored for the owner.
  std::function<Json()> runner(const std::string& tool, const Json& input) {
    // An empty function makes run_call_once() fall back to run_tool().
    if (tool != kDocumentTool) return {};
    return [this, input] {
      return create_scripted_document(engine_.ctx_, run_->owner_oid, input,
                                      engine_.ctx_.config.clock());
    };
  }

  Effect decide_call(const PlannedCall& call, const ToolInfo& tool) {
    // A forced reason always leads to a request, without looking at the owner's settings or the
    // chat's approval mode.
    if (call.forced_reason) return Effect::ask;
    auto& db = engine_.ctx_.db;
    auto guard = db.lock();
    return decide(tool, load_tool_setting(db, run_->owner_oid, tool.name),
                  load_connector_rules(db, run_->owner_oid), run_->approval_mode,
                  engine_.ctx_.config.clock());
  }

  Task<> request_approval(const PlannedCall& call, std::string call_id) {
    const std::string approval_id = auth::random_uuid();
    {
      // Written before the request goes out, so an early decision meets "not ready", not 404.
      auto& db = engine_.ctx_.db;
      // The lock is held only for the insert. It must not reach the co_await below, where the
      // coroutine could wait for its slot with the store locked and resume on another thread.
      auto guard = db.lock();
      insert_approval(db, approval_id, run_->thread_id, turn_id(),
                      assembly_.message().value("id", ""), call_id, call.tool, call.forced_reason);
    }
    Json request = {
        {"type", "tool-approval-request"}, {"approvalId", approval_id}, {"toolCallId", call_id}};
    if (call.forced_reason) {
      co_await pace();
      if (running())
        emit_now({{"type", "data-approval-reason"},
                  {"id", approval_id},
                  {"data",
                   {{"approvalId", approval_id},
                    {"toolCallId", call_id},
                    {"reason", *call.forced_reason}}}});
      request["reason"] = *call.forced_reason;
    }
    co_await pace();
    if (running()) emit_now(request);
  }

  enum class StepEnd { done, paused, failed };

  // Plays one scenario step and tells stream() whether to go on, pause for the user or fail. An
  // error wins over a pause. All the calls are handled before the step ends, so one step can hold
  // several approvals and questions.
  Task<StepEnd> run_step(const Step& step) {
    co_await pace();
    if (running()) emit_now({{"type", "start-step"}});
    if (!step.reasoning.empty()) co_await emit_text("reasoning", step.reasoning);
    if (!step.text.empty()) co_await emit_text("text", step.text);
    bool asked = false;
    bool waiting = false;
    for (const auto& call : step.calls) {
      const std::string call_id = "call-" + auth::random_uuid();
      if (call.tool == kQuestionTool) {
        co_await emit_tool_input(call_id, call.tool, call.input);
        // No output is sent for a question, so the call stays open and the turn pauses. The
        // question is stored only if the turn ends without being halted.
        questions_.push_back({auth::random_uuid(), call_id, call.input});
        waiting = true;
        continue;
      }
      if (is_conversation_tool(call.tool)) {
        co_await emit_tool_input(call_id, call.tool, call.input);
        co_await emit_tool_output(call_id, call.tool, call.input);
        continue;
      }
      const ToolInfo* tool = find_tool(call.tool);
      if (tool == nullptr) continue;
      const Effect effect = decide_call(call, *tool);
      // A denied tool leaves no call in the message, only a sentence, so there is nothing to
      // settle later.
      if (effect == Effect::deny) {
        co_await emit_text("text", "I cannot use " + std::string(tool->title) +
                                       ": it is turned off in your tool permissions.");
        continue;
      }
      co_await emit_tool_input(call_id, call.tool, call.input);
      if (effect == Effect::allow) {
        co_await emit_tool_output(call_id, call.tool, call.input);
      } else {
        co_await request_approval(call, call_id);
        asked = true;
      }
    }
    if (asked) co_await emit_text("text", "I will go on once you decide.");
    for (const auto& source : step.sources) {
      co_await pace();
      if (running()) emit_now(source);
    }
    if (step.error) {
      co_await pace();
      if (running()) emit_now({{"type", "error"}, {"errorText", *step.error}});
    }
    co_await pace();
    if (running()) emit_now({{"type", "finish-step"}});
    // Taken from the assembled message, so the calls carry the outputs and states that
    // scenario_step() gets when it picks the next step.
    previous_calls_ = current_step_tool_parts(assembly_.message());
    if (step.error) co_return StepEnd::failed;
    co_return asked || waiting ? StepEnd::paused : StepEnd::done;
  }

  // Decided calls of the paused step get their outcome before the answer goes on.
  Task<> settle_decided_calls() {
    // Walks over a copy, because each outcome emitted here changes the message. A call decided as
    // approved goes through run_call_once(), so one that already ran only has its output streamed.
    for (const auto& part : current_step_tool_parts(assembly_.message())) {
      if (part.value("state", "") != "approval-responded") continue;
      const std::string call_id = part.value("toolCallId", "");
      if (part["approval"].value("approved", false)) {
        co_await emit_tool_output(call_id, tool_name_of(part), part.value("input", Json::object()));
      } else {
        co_await pace();
        if (running()) emit_now({{"type", "tool-output-denied"}, {"toolCallId", call_id}});
      }
    }
    previous_calls_ = current_step_tool_parts(assembly_.message());
  }

  // A stopped turn's calls that did not get their result end in an error, so nothing in the
  // message looks as if it were still running.
  void end_unfinished_calls() {
    for (const auto& part : assembly_.message()["parts"]) {
      const std::string state = part.value("state", "");
      if (is_tool_part(part) && (state == "input-streaming" || state == "input-available")) {
        emit_now({{"type", "tool-output-error"},
                  {"toolCallId", part.value("toolCallId", "")},
                  {"errorText", kStoppedCallText}});
      }
    }
  }

  Task<> stream() {
    // The schedule starts when the coroutine first runs, not when the Runner is built, so time
    // spent waiting for a pool thread does not count as lag.
    next_emit_ = std::chrono::steady_clock::now();
    co_await pace();
    if (running())
      emit_now({{"type", "start"}, {"messageId", assembly_.message().value("id", "")}});
    co_await pace();
    if (running())
      emit_now({{"type", "data-turn-status"},
                {"data", {{"turnId", turn_id()}, {"status", "running"}}},
                {"transient", true}});
    co_await pace();
    if (running())
      emit_now({{"type", "data-model"},
                {"id", "model"},
                {"data",
                 {{"steps", Json::array({{{"group", "orvia/auto"},
                                          {"route", "orvia/auto"},
                                          {"deployment", "scripted/" + run_->model}}})}}}});
    // Outcomes go out before the first scenario_step() call, which then sees the decided calls
    // with their results.
    if (run_->continuation) co_await settle_decided_calls();
    std::string finish_reason = "stop";
    while (halt_ == Halt::none) {
      const auto step = scenario_step(run_->scenario, run_->step, previous_calls_);
      // No further step means the script is finished, and status_ keeps its initial value of
      // completed.
      if (!step) break;
      const StepEnd end = co_await run_step(*step);
      // A halted step is not counted, so the script saved with the turn still names the step that
      // was cut short.
      if (halt_ != Halt::none) break;
      ++run_->step;
      if (end == StepEnd::failed) {
        status_ = "failed";
        finish_reason = "error";
        break;
      }
      if (end == StepEnd::paused) {
        status_ = "paused";
        finish_reason = "tool-calls";
        break;
      }
    }
    if (halt_ == Halt::stopped) {
      status_ = "stopped";
      finish_reason = "stop";
      // Has to come before the finish chunk, and uses emit_now() directly because running() is
      // false from here on.
      end_unfinished_calls();
    } else if (halt_ == Halt::interrupted) {
      status_ = "interrupted";
      finish_reason = "error";
      emit_now({{"type", "error"}, {"errorText", kInterruptedText}});
    }
    const bool paced = halt_ == Halt::none;
    if (paced) co_await pace();
    if (!paced || running())
      emit_now({{"type", "data-turn-status"},
                {"data", {{"turnId", turn_id()}, {"status", status_}}},
                {"transient", true}});
    if (paced) co_await pace();
    if (!paced || running()) emit_now({{"type", "finish"}, {"finishReason", finish_reason}});
  }

  Task<> settle() {
    save_end();
    co_return;
  }

  // Stores the message and ends the turn, then frees the thread under the same lock: a reader
  // sees the live turn or the stored message, never both. The thread is free before [DONE] goes
  // out, so a client may send again as soon as it has read it.
  void save_end() {
    // Waits for the event writer before the store lock is taken, so the wait does not keep other
    // users of the store out.
    engine_.writer_.flush();
    auto& db = engine_.ctx_.db;
    auto guard = db.lock();
    const std::string now = iso8601(engine_.ctx_.config.clock());
    store::in_transaction(db, [&] {
      Json& message = assembly_.message();
      // A halted turn asks nothing more of the user: its open approvals are cancelled here and its
      // questions are not stored below.
      if (halt_ != Halt::none) cancel_undecided_approvals(db, message);
      save_message(db, run_->thread_id, message, run_->new_message, now);
      end_turn(db, turn_id(), status_, script_json(run_->scenario, run_->step, run_->model), now);
      // In the same transaction as the message, so a decision is accepted only when the message it
      // refers to is stored.
      mark_approvals_ready(db, turn_id());
      if (halt_ != Halt::none) return;
      for (const auto& question : questions_) {
        insert_question(db, question.interaction_id, run_->thread_id, turn_id(),
                        message.value("id", ""), question.call_id, question.input);
      }
    });
    engine_.release(run_->thread_id, turn_id());
    run_->log->end();
  }

  TurnEngine& engine_;
  // Declared before assembly_, which is built from run_->message; members are initialised in this
  // order.
  std::unique_ptr<TurnRun> run_;
  MessageAssembly assembly_;
  // Owned by the shared pointer in launch(), whose captures keep it alive as long as the coroutine
  // runs.
  asio::steady_timer& timer_;
  std::chrono::steady_clock::time_point next_emit_;
  Halt halt_ = Halt::none;
  std::string status_ = "completed";
  int parts_ = 0;
  std::int64_t issued_ = 0;
  std::int64_t reserved_ = kEventIdBlock;  // written with the turn
  Json previous_calls_ = Json::array();
  std::vector<Question> questions_;
};

TurnEngine::TurnEngine(Context& ctx, EngineSettings settings)
    : ctx_(ctx),
      settings_(settings),
      writer_(ctx.db),
      pool_(std::make_unique<asio::thread_pool>(kTurnThreads)),
      store_pool_(std::make_unique<asio::thread_pool>(kStoreThreads)) {
  recover_interrupted_turns();
}

TurnEngine::~TurnEngine() {
  // The turns must be over before the pools are joined, since a Runner uses the engine until its
  // last step and needs a store thread to save its end.
  shutdown();
  pool_->join();
  store_pool_->join();
}

void TurnEngine::shutdown() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  // Each waker only posts to its strand, so calling it with mutex_ held cannot run turn code that
  // would ask for the same mutex.
  for (const auto& [turn_id, wake] : wakers_) wake();
  changed_.notify_all();
  changed_.wait(lock, [&] { return running_turns_ == 0; });
}

bool TurnEngine::halted(const std::string& turn_id) {
  std::scoped_lock lock(mutex_);
  return stopping_ || stop_requests_.contains(turn_id);
}

// The caller holds mutex_. A turn that is reserved but not launched has no waker yet, and its
// first pace() finds the stop request instead.
void TurnEngine::wake(const std::string& turn_id) {
  if (const auto found = wakers_.find(turn_id); found != wakers_.end()) found->second();
}

bool TurnEngine::stop_requested(const std::string& turn_id) {
  std::scoped_lock lock(mutex_);
  return stop_requests_.contains(turn_id);
}

std::expected<std::shared_ptr<TurnLog>, Refusal> TurnEngine::reserve(const std::string& thread_id) {
  // The check and the claim happen under one lock, so of two sends to the same thread only one
  // gets a log. The claim moves from starting to running to settling and is removed by release().
  std::scoped_lock lock(mutex_);
  if (stopping_) return std::unexpected(Refusal{503, {{"error", "the gateway is stopping"}}});
  if (const auto found = claims_.find(thread_id); found != claims_.end()) {
    const Claim& claim = found->second;
    if (claim.phase == Phase::running) {
      return std::unexpected(Refusal{409,
                                     {{"error", "a turn is already running in this chat"},
                                      {"code", "turn_running"},
                                      {"turnId", claim.turn_id}}});
    }
    Json body = {{"error", "this chat is busy saving a turn"}, {"code", "worker_claim_live"}};
    // A claim that is still starting gives no turn id, because that turn may not have been written
    // to the store yet.
    if (claim.phase == Phase::settling) body["turnId"] = claim.turn_id;
    return std::unexpected(Refusal{409, std::move(body)});
  }
  auto log = std::make_shared<TurnLog>(auth::random_uuid(), thread_id);
  claims_[thread_id] = {log->turn_id(), Phase::starting};
  logs_[log->turn_id()] = log;
  return log;
}

void TurnEngine::set_phase(const std::string& thread_id, Phase phase) {
  std::scoped_lock lock(mutex_);
  if (const auto found = claims_.find(thread_id); found != claims_.end()) {
    found->second.phase = phase;
  }
}

void TurnEngine::release(const std::string& thread_id, const std::string& turn_id) {
  {
    std::scoped_lock lock(mutex_);
    // The thread may already belong to a newer turn when release() is called a second time, so the
    // claim goes only if it still names this turn.
    if (const auto found = claims_.find(thread_id);
        found != claims_.end() && found->second.turn_id == turn_id) {
      claims_.erase(found);
    }
    logs_.erase(turn_id);
    stop_requests_.erase(turn_id);
  }
  changed_.notify_all();
}

void TurnEngine::launch(std::unique_ptr<TurnRun> run) {
  auto strand = asio::make_strand(*pool_);
  auto timer = std::make_shared<asio::steady_timer>(strand);
  const std::string turn_id = run->log->turn_id();
  {
    std::scoped_lock lock(mutex_);
    ++running_turns_;
    // Runs on the turn's strand, after the runner has reached its wait.
    wakers_[turn_id] = [strand, timer] { asio::post(strand, [timer] { timer->cancel(); }); };
  }
  auto runner = std::make_shared<Runner>(*this, std::move(run), *timer);
  asio::co_spawn(
      strand, [runner, timer]() -> Task<> { co_await (*runner)(); },
      [this, turn_id, timer](const std::exception_ptr&) {
        // Runs after the coroutine has ended, which is later than release(). Counting here makes
        // shutdown() wait for the Runner itself and not just for its claim.
        std::scoped_lock lock(mutex_);
        wakers_.erase(turn_id);
        --running_turns_;
        changed_.notify_all();
      });
}

std::optional<std::string> TurnEngine::live_turn(const std::string& thread_id) {
  std::scoped_lock lock(mutex_);
  const auto found = claims_.find(thread_id);
  // A starting turn is not reported, since it can still be refused or fail to be stored.
  if (found == claims_.end() || found->second.phase == Phase::starting) return std::nullopt;
  return found->second.turn_id;
}

std::shared_ptr<TurnLog> TurnEngine::find_log(const std::string& turn_id) {
  std::scoped_lock lock(mutex_);
  const auto found = logs_.find(turn_id);
  return found == logs_.end() ? nullptr : found->second;
}

std::expected<std::string, Refusal> TurnEngine::stop_turn(const std::string& turn_id) {
  {
    std::unique_lock lock(mutex_);
    if (logs_.contains(turn_id)) {
      stop_requests_.insert(turn_id);
      wake(turn_id);
      changed_.notify_all();
      // The log disappears in release(), after the end has been saved. If the wait runs out the
      // request stays in place, so the turn still stops at its next check.
      if (!changed_.wait_for(lock, kStopWait, [&] { return !logs_.contains(turn_id); })) {
        return std::unexpected(Refusal{503, {{"error", "the turn did not stop in time"}}});
      }
    }
  }
  // mutex_ is dropped by now. save_end() calls release() with the store locked, so taking the
  // store lock while holding mutex_ could deadlock.
  auto guard = ctx_.db.lock();
  const auto turn = find_turn(ctx_.db, turn_id);
  if (!turn) return std::unexpected(Refusal{404, {{"error", "turn not found"}}});
  return turn->status;
}

TurnEngine::Started TurnEngine::start_user_turn(const ThreadRow& thread, Json user_message,
                                                std::string scenario, std::string model) {
  auto log = reserve(thread.id);
  if (!log) return log;
  auto run = std::make_unique<TurnRun>();
  run->log = *log;
  run->thread_id = thread.id;
  run->owner_oid = thread.owner_oid;
  run->approval_mode = thread.approval_mode.value_or("ask");
  run->scenario = std::move(scenario);
  run->model = std::move(model);
  run->message = {{"id", auth::random_uuid()}, {"role", "assistant"}, {"parts", Json::array()}};
  try {
    auto guard = ctx_.db.lock();
    const std::string now = iso8601(ctx_.config.clock());
    // One transaction covers the settled old answer, the new user message, the title and the turn
    // row, so a failure does not leave a message without its turn. The answer itself is inserted
    // later by save_end().
    store::in_transaction(ctx_.db, [&] {
      if (auto last = last_message(ctx_.db, thread.id);
          last && last->value("role", "") == "assistant" &&
          settle_left_calls(ctx_.db, thread.id, *last, now)) {
        update_message(ctx_.db, *last);
      }
      insert_message(ctx_.db, thread.id, user_message, now);
      if (!thread.title) {
        std::string text;
        for (const auto& part : user_message["parts"]) {
          if (part.value("type", "") == "text") text += part.value("text", "");
        }
        if (const auto title = normalise_title(text); !title.empty()) {
          set_thread_title(ctx_.db, thread.id, title);
        }
      }
      // The reserved block has to match the initial value of reserved_ in the Runner, which does
      // not write the first block itself.
      insert_turn(ctx_.db,
                  {run->log->turn_id(), thread.id, run->message.value("id", ""), "running",
                   script_json(run->scenario, 0, run->model), kEventIdBlock},
                  now);
    });
    set_phase(thread.id, Phase::running);
  } catch (const store::StoreError&) {
    release(thread.id, run->log->turn_id());
    (*log)->end();
    throw;
  }
  launch(std::move(run));
  return log;
}

TurnEngine::Started TurnEngine::start_continuation(const ThreadRow& thread) {
  auto log = reserve(thread.id);
  if (!log) return log;
  // Undoes reserve() for each way out before launch, so the thread can be claimed again. It may
  // run with the store locked, in the same lock order as save_end().
  const auto refuse = [&](Refusal refusal) -> Started {
    release(thread.id, (*log)->turn_id());
    (*log)->end();
    return std::unexpected(std::move(refusal));
  };
  auto run = std::make_unique<TurnRun>();
  run->log = *log;
  run->thread_id = thread.id;
  run->owner_oid = thread.owner_oid;
  run->approval_mode = thread.approval_mode.value_or("ask");
  run->new_message = false;
  run->continuation = true;
  try {
    auto guard = ctx_.db.lock();
    auto last = last_message(ctx_.db, thread.id);
    std::optional<TurnRow> previous;
    if (last && last->value("role", "") == "assistant" && has_work_to_continue(*last)) {
      previous = latest_turn_of_message(ctx_.db, last->value("id", ""));
    }
    if (!previous) return refuse({409, {{"error", "no pending approval"}}});
    run->scenario = previous->script.value("scenario", "prose");
    // A turn that paused in step 0 was saved with step 1, so the continuation goes on with step 1
    // and does not ask again.
    run->step = previous->script.value("step", 0);
    run->model = previous->script.value("model", "");
    run->message = std::move(*last);
    const std::string now = iso8601(ctx_.config.clock());
    insert_turn(ctx_.db,
                {run->log->turn_id(), thread.id, run->message.value("id", ""), "running",
                 previous->script, kEventIdBlock},
                now);
    set_phase(thread.id, Phase::running);
  } catch (const store::StoreError&) {
    // Called only to release the claim and end the log; the refusal it returns is dropped and the
    // exception goes on to the caller.
    refuse({500, {}});
    throw;
  }
  launch(std::move(run));
  return log;
}

void TurnEngine::recover_interrupted_turns() {
  auto& db = ctx_.db;
  auto guard = db.lock();
  const std::string now = iso8601(ctx_.config.clock());
  for (const auto& turn : running_turns(db)) {
    // A continuation's message was stored before its turn began, so its events are applied on top
    // of it. A first answer is stored only when its turn ends, so here it is rebuilt from an empty
    // message and then inserted.
    auto stored = load_message(db, turn.message_id);
    MessageAssembly assembly(stored.value_or(
        Json{{"id", turn.message_id}, {"role", "assistant"}, {"parts", Json::array()}}));
    std::int64_t last_seq = 0;
    for (const auto& event : load_events(db, turn.id, 0)) {
      last_seq = event.id;
      assembly.apply(Json::parse(event.payload));
    }
    // Ids up to the reservation may have reached a client before the crash: the ending goes
    // above them, so a client following from its last id still learns how the turn ended.
    std::int64_t seq = std::max(last_seq, turn.reserved_seq);
    // With 64 ids reserved and the last stored event at 40, these three get 65, 66 and 67. The
    // reservation is then raised to 67 to cover them.
    const Json ending[] = {{{"type", "error"}, {"errorText", kInterruptedText}},
                           {{"type", "data-turn-status"},
                            {"data", {{"turnId", turn.id}, {"status", "interrupted"}}},
                            {"transient", true}},
                           {{"type", "finish"}, {"finishReason", "error"}}};
    store::in_transaction(db, [&] {
      for (const auto& chunk : ending) {
        insert_event(db, turn.id, ++seq, chunk.dump());
        assembly.apply(chunk);
      }
      reserve_event_ids(db, turn.id, seq);
      cancel_undecided_approvals(db, assembly.message());
      save_message(db, turn.thread_id, assembly.message(), !stored.has_value(), now);
      // The script is stored back unchanged, because the events do not record how far the
      // scenario's step counter had moved.
      end_turn(db, turn.id, "interrupted", turn.script, now);
    });
    spdlog::info("turn {} was left running and is now marked interrupted", turn.id);
  }
}

}  // namespace orvia::gateway::chat
