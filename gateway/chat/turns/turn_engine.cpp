/*
 * Runs chat turns on background threads, from claiming a chat to saving the finished message.
 * Starting or continuing a turn goes through the same path: reserve the chat, commit a 'running'
 * row, then launch a runner. The runner publishes each chunk to the live log and the event writer
 * and folds it into the assembled message. A turn that pauses for a decision leaves its place in
 * the script column, where a continuation picks it up. The engine's mutex guards claims, logs and
 * the running count; database work takes the database's own lock.
 */
#include "chat/turns/turn_engine.h"

#include <spdlog/spdlog.h>

#include <thread>
#include <vector>

#include "auth/secrets.h"
#include "chat/assistant/scenarios.h"
#include "chat/assistant/tool_catalogue.h"
#include "chat/permissions/approval_policy.h"
#include "chat/permissions/permission_store.h"
#include "chat/turns/message_assembly.h"

namespace orvia::gateway::chat {

namespace {

// Used both when a shutdown cuts a turn short and when a leftover turn is closed at startup, so
// both end with the same text.
constexpr std::string_view kInterruptedText = "The gateway stopped before this turn finished.";

// The resume point kept in chat_turns.script. The step is the next one to run: after steps 0 and 1
// have finished it holds 2.
Json script_json(const std::string& scenario, int step, const std::string& model) {
  return {{"scenario", scenario}, {"step", step}, {"model", model}};
}

// Words with the whitespace that follows them: the unit the assistant streams.
std::vector<std::string> tokens_of(const std::string& text) {
  // "Hi  there you" gives "Hi  ", "there " and "you", while leading whitespace becomes a token of
  // its own. Joined together, the tokens give back the exact text, and empty text gives none.
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (start < text.size()) {
    // The two scans together take at least one character, so the outer loop always moves on. The
    // casts are needed because isspace is undefined for negative char values, which bytes outside
    // ASCII can be.
    std::size_t end = start;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    tokens.push_back(text.substr(start, end - start));
    start = end;
  }
  return tokens;
}

// Returns copies, so a caller can loop over them while the chunks it emits change the message
// itself.
Json current_step_tool_parts(const Json& message) {
  Json calls = Json::array();
  const auto& parts = message["parts"];
  for (std::size_t i = current_step_start(parts); i < parts.size(); ++i) {
    if (is_tool_part(parts[i])) calls.push_back(parts[i]);
  }
  return calls;
}

// Undecided approvals of a turn that did not get to its end lapse; their cards stop waiting.
void cancel_undecided_approvals(store::Database& db, const std::string& turn_id, Json& message) {
  // The message changes only in memory here. Callers save it afterwards in the same transaction,
  // so that the cards and the approval rows change together.
  for (auto& part : message["parts"]) {
    if (is_tool_part(part) && part.value("state", "") == "approval-requested" &&
        part.contains("approval")) {
      part["approval"]["resolution"] = "cancelled";
    }
  }
  db.prepare("DELETE FROM chat_approvals WHERE turn_id = ? AND approved IS NULL")
      .bind(1, turn_id)
      .run();
}

// A continuation extends a message that is already stored, so it must update that row rather than
// insert a second one.
void save_message(store::Database& db, const std::string& thread_id, const Json& message,
                  bool is_new, const std::string& now) {
  if (is_new) {
    insert_message(db, thread_id, message, now);
  } else {
    update_message(db, message);
  }
}

}  // namespace

// What a runner needs to know about its turn, copied out of the thread row so that the row need
// not outlive the request that started the turn.
struct TurnEngine::TurnRun {
  std::shared_ptr<TurnLog> log;
  std::string thread_id;
  std::string owner_oid;
  std::string approval_mode;
  std::string scenario;
  // Index of the next scenario step; it moves on only after a step has run without interruption.
  int step = 0;
  std::string model;
  Json message;
  bool new_message = true;
  // Makes the stream settle the decided calls of the paused step before it asks for a new step.
  bool continuation = false;
};

// A question asked during the stream. It is held in memory and becomes a pending row only in
// save_end, together with the message that contains its call.
struct Question {
  std::string interaction_id;
  std::string call_id;
  Json input;
};

// Emits one turn: paces and appends its chunks, keeps the assembled message, saves the end.
class TurnEngine::Runner {
 public:
  Runner(TurnEngine& engine, std::unique_ptr<TurnRun> run)
      : engine_(engine), run_(std::move(run)), assembly_(run_->message) {}

  // A failure while streaming or saving is logged here, and the log is still ended and the claim
  // released, so the chat can take another turn.
  void operator()() {
    try {
      stream();
      // From here a new turn is refused as busy saving rather than as already running.
      engine_.set_phase(run_->thread_id, Phase::settling);
      save_end();
    } catch (const std::exception& error) {
      spdlog::error("turn {} failed: {}", turn_id(), error.what());
    }
    run_->log->end();
    engine_.release(run_->thread_id, turn_id());
  }

 private:
  const std::string& turn_id() const { return run_->log->turn_id(); }

  // Waits for the chunk's slot on the schedule; false when the chunk is not to be sent.
  bool pace(bool paced) {
    // Unpaced chunks pass even after an interruption, which is how the closing chunks of a stopped
    // turn still get out.
    if (!paced) return true;
    if (interrupted_) return false;
    // Counts from the previous slot, not from now, so short delays are made up. With a 20 ms
    // period, a 100 ms delay is followed by a few chunks without waiting until the schedule is met
    // again.
    next_emit_ += period();
    const auto now = std::chrono::steady_clock::now();
    // After a long stall start a fresh schedule instead of bursting to catch up.
    if (next_emit_ < now - std::chrono::seconds(1)) next_emit_ = now;
    // A false result means the engine is stopping. The flag is never cleared, so later paced
    // chunks are dropped without waiting.
    if (!engine_.wait_until(next_emit_)) interrupted_ = true;
    return !interrupted_;
  }

  void publish(std::string payload) {
    // The append comes first because it yields the id the writer needs, and because the payload is
    // moved away on the next line. Both copies of a chunk thus carry the same id.
    const auto id = run_->log->append(payload);
    engine_.writer_.add(turn_id(), id, std::move(payload));
  }

  // A chunk that is not sent is not assembled either, so the saved message holds just what was
  // streamed.
  void emit(const Json& chunk, bool paced = true) {
    if (!pace(paced)) return;
    publish(chunk.dump());
    assembly_.apply(chunk);
  }

  // Deltas are most of a turn: written out directly rather than built as JSON objects.
  void emit_delta(const std::string& kind, const std::string& id, const std::string& delta) {
    if (!pace(true)) return;
    // The id and delta go through a JSON dump for quoting and escaping: the delta say "hi" is
    // written as "say \"hi\"". The kind is inserted raw, so it must be a plain word such as text
    // or reasoning.
    publish("{\"type\":\"" + kind + "-delta\",\"id\":" + Json(id).dump() +
            ",\"delta\":" + Json(delta).dump() + "}");
    assembly_.append_delta(kind == "reasoning", id, delta);
  }

  // A token rate of 50 gives 0.02 s, so 20 ms between chunks. The rate must be above zero.
  std::chrono::steady_clock::duration period() const {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / engine_.settings_.token_rate));
  }

  // Gives ids such as "text-1a2b3c4d-3". The counter is shared by all kinds and restarts with each
  // turn; the turn's prefix keeps the ids of a continuation apart from those of the turn before it
  // in the same message.
  std::string part_id(std::string_view kind) {
    return std::string(kind) + "-" + turn_id().substr(0, 8) + "-" + std::to_string(++parts_);
  }

  void emit_text(std::string_view kind, const std::string& text) {
    const std::string id = part_id(kind);
    const std::string type(kind);
    emit({{"type", type + "-start"}, {"id", id}});
    for (const auto& token : tokens_of(text)) {
      emit_delta(type, id, token);
    }
    emit({{"type", type + "-end"}, {"id", id}});
  }

  // Must run before any output, denial or approval request for the call, since those chunks name
  // it only by its id.
  void emit_tool_input(const std::string& call_id, const std::string& tool, const Json& input) {
    emit({{"type", "tool-input-start"}, {"toolCallId", call_id}, {"toolName", tool}});
    const std::string text = input.dump();
    const std::size_t half = text.size() / 2;
    for (const auto& piece : {text.substr(0, half), text.substr(half)}) {
      emit({{"type", "tool-input-delta"}, {"toolCallId", call_id}, {"inputTextDelta", piece}});
    }
    emit({{"type", "tool-input-available"},
          {"toolCallId", call_id},
          {"toolName", tool},
          {"input", input}});
  }

  Effect decide_call(const PlannedCall& call, const ToolInfo& tool) {
    // A scripted reason asks at once, without consulting the owner's settings.
    if (call.forced_reason) return Effect::ask;
    auto& db = engine_.ctx_.db;
    auto guard = db.lock();
    // Settings and rules are read for each call, so a change made during a turn applies to its
    // later calls.
    return decide(tool, load_tool_setting(db, run_->owner_oid, tool.name),
                  load_connector_rules(db, run_->owner_oid), run_->approval_mode,
                  engine_.ctx_.config.clock());
  }

  void request_approval(const PlannedCall& call, const std::string& call_id) {
    const std::string approval_id = auth::random_uuid();
    {
      // Written before the request goes out, so an early decision meets "not ready", not 404.
      auto& db = engine_.ctx_.db;
      auto guard = db.lock();
      // The row does not mark itself ready. save_end does that once the message and the turn's
      // status are stored.
      db.prepare(
            "INSERT INTO chat_approvals (id, thread_id, turn_id, message_id, tool_call_id, "
            "tool_name, reason) VALUES (?, ?, ?, ?, ?, ?, ?)")
          .bind(1, approval_id)
          .bind(2, run_->thread_id)
          .bind(3, turn_id())
          .bind(4, assembly_.message().value("id", ""))
          .bind(5, call_id)
          .bind(6, call.tool)
          .bind(7, call.forced_reason)
          .run();
    }
    Json request = {
        {"type", "tool-approval-request"}, {"approvalId", approval_id}, {"toolCallId", call_id}};
    // The reason is sent as a data part ahead of the request, under the approval's id, so a client
    // already holds it when the request arrives.
    if (call.forced_reason) {
      emit({{"type", "data-approval-reason"},
            {"id", approval_id},
            {"data",
             {{"approvalId", approval_id},
              {"toolCallId", call_id},
              {"reason", *call.forced_reason}}}});
      request["reason"] = *call.forced_reason;
    }
    emit(request);
  }

  // Tells the stream loop what to do next: done asks for another step, paused ends the turn until
  // someone decides or answers, failed ends it with an error.
  enum class StepEnd { done, paused, failed };

  // Plays one scenario step. A call that needs a decision does not stop the calls after it, so a
  // single pause can leave several approvals and questions open.
  StepEnd run_step(const Step& step) {
    emit({{"type", "start-step"}});
    if (!step.reasoning.empty()) emit_text("reasoning", step.reasoning);
    if (!step.text.empty()) emit_text("text", step.text);
    bool asked = false;
    bool waiting = false;
    for (const auto& call : step.calls) {
      const std::string call_id = "call-" + auth::random_uuid();
      // Questions skip the tool lookup and the permission check. The call gets its input but no
      // output, and the turn pauses for the answer.
      if (call.tool == kQuestionTool) {
        emit_tool_input(call_id, call.tool, call.input);
        questions_.push_back({auth::random_uuid(), call_id, call.input});
        waiting = true;
        continue;
      }
      const ToolInfo* tool = find_tool(call.tool);
      // An unknown tool is passed over before anything has been emitted, so it leaves no part in
      // the message.
      if (tool == nullptr) continue;
      const Effect effect = decide_call(call, *tool);
      // A denied call leaves only this text and no tool part, so it neither pauses the turn nor
      // shows up in previous_calls_.
      if (effect == Effect::deny) {
        emit_text("text", "I cannot use " + std::string(tool->title) +
                              ": it is turned off in your tool permissions.");
        continue;
      }
      emit_tool_input(call_id, call.tool, call.input);
      if (effect == Effect::allow) {
        emit({{"type", "tool-output-available"},
              {"toolCallId", call_id},
              {"output", run_tool(call.tool, call.input)}});
      } else {
        request_approval(call, call_id);
        asked = true;
      }
    }
    if (asked) emit_text("text", "I will go on once you decide.");
    for (const auto& source : step.sources) emit(source);
    if (step.error) emit({{"type", "error"}, {"errorText", *step.error}});
    emit({{"type", "finish-step"}});
    // Taken from the assembled message, so the calls carry their states and outputs. The next
    // scenario_step receives them.
    previous_calls_ = current_step_tool_parts(assembly_.message());
    // A scripted error outranks a pause: a step that both asked and failed ends the turn as
    // failed.
    if (step.error) return StepEnd::failed;
    return asked || waiting ? StepEnd::paused : StepEnd::done;
  }

  // Decided calls of the paused step get their outcome before the answer goes on.
  void settle_decided_calls() {
    // No start-step is emitted before this, so the outcomes land on the parts of the paused step.
    // Calls in any other state, such as ones that already have an output, are left alone.
    for (const auto& part : current_step_tool_parts(assembly_.message())) {
      if (part.value("state", "") != "approval-responded") continue;
      const std::string call_id = part.value("toolCallId", "");
      // A missing decision value counts as a refusal. Tool name and input are read back from the
      // part, because the planned call is not kept across the pause.
      if (part["approval"].value("approved", false)) {
        emit({{"type", "tool-output-available"},
              {"toolCallId", call_id},
              {"output", run_tool(tool_name_of(part), part.value("input", Json::object()))}});
      } else {
        emit({{"type", "tool-output-denied"}, {"toolCallId", call_id}});
      }
    }
    // Refreshed so that the next step is chosen with the outcomes just emitted.
    previous_calls_ = current_step_tool_parts(assembly_.message());
  }

  void stream() {
    next_emit_ = std::chrono::steady_clock::now();
    // A continuation sends the id of the stored message, so its chunks extend that message instead
    // of opening another.
    emit({{"type", "start"}, {"messageId", assembly_.message().value("id", "")}});
    emit({{"type", "data-turn-status"},
          {"data", {{"turnId", turn_id()}, {"status", "running"}}},
          {"transient", true}});
    emit({{"type", "data-model"},
          {"id", "model"},
          {"data",
           {{"steps", Json::array({{{"group", "orvia/auto"},
                                    {"route", "orvia/auto"},
                                    {"deployment", "scripted/" + run_->model}}})}}}});
    if (run_->continuation) settle_decided_calls();
    std::string finish_reason = "stop";
    while (!interrupted_) {
      const auto step = scenario_step(run_->scenario, run_->step, previous_calls_);
      // No further step means the script has run out; the status keeps its initial "completed" and
      // the reason stays "stop".
      if (!step) break;
      const StepEnd end = run_step(*step);
      // Leaves before the step is counted, so a half-played step is not recorded as finished.
      if (interrupted_) break;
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
    if (interrupted_) {
      status_ = "interrupted";
      finish_reason = "error";
      // Sent unpaced, as pace would drop it now that the turn is interrupted.
      emit({{"type", "error"}, {"errorText", kInterruptedText}}, false);
    }
    emit({{"type", "data-turn-status"},
          {"data", {{"turnId", turn_id()}, {"status", status_}}},
          {"transient", true}},
         !interrupted_);
    emit({{"type", "finish"}, {"finishReason", finish_reason}}, !interrupted_);
  }

  void save_end() {
    // Done while the row still says 'running', because recovery replays stored events only for
    // rows in that state.
    engine_.writer_.flush();
    auto& db = engine_.ctx_.db;
    auto guard = db.lock();
    const std::string now = iso8601(engine_.ctx_.config.clock());
    // Message, turn status, approval readiness and questions are written in one transaction, so a
    // decision or a continuation never meets a half-saved turn.
    store::in_transaction(db, [&] {
      Json& message = assembly_.message();
      if (interrupted_) cancel_undecided_approvals(db, turn_id(), message);
      save_message(db, run_->thread_id, message, run_->new_message, now);
      db.prepare("UPDATE chat_turns SET status = ?, script = ?, ended_at = ? WHERE id = ?")
          .bind(1, status_)
          .bind(2, script_json(run_->scenario, run_->step, run_->model).dump())
          .bind(3, now)
          .bind(4, turn_id())
          .run();
      // Opens the turn's approvals for decisions. For an interrupted turn the undecided ones have
      // been deleted above.
      db.prepare("UPDATE chat_approvals SET ready = 1 WHERE turn_id = ?").bind(1, turn_id()).run();
      // A turn that was cut short leaves no questions waiting for an answer.
      if (interrupted_) return;
      for (const auto& question : questions_) {
        db.prepare(
              "INSERT INTO chat_interactions (interaction_id, thread_id, turn_id, message_id, "
              "call_id, kind, status, input) VALUES (?, ?, ?, ?, ?, 'question', 'pending', ?)")
            .bind(1, question.interaction_id)
            .bind(2, run_->thread_id)
            .bind(3, turn_id())
            .bind(4, message.value("id", ""))
            .bind(5, question.call_id)
            .bind(6, question.input.dump())
            .run();
      }
    });
  }

  TurnEngine& engine_;
  // Must stay declared before assembly_, whose initialiser reads the message through it.
  std::unique_ptr<TurnRun> run_;
  MessageAssembly assembly_;
  // The slot of the latest paced chunk; the next slot is counted from it.
  std::chrono::steady_clock::time_point next_emit_;
  bool interrupted_ = false;
  std::string status_ = "completed";
  int parts_ = 0;
  // Tool parts of the latest step as they stood when it ended or was settled; empty until a new
  // turn has played its first step.
  Json previous_calls_ = Json::array();
  std::vector<Question> questions_;
};

TurnEngine::TurnEngine(Context& ctx, EngineSettings settings)
    : ctx_(ctx), settings_(settings), writer_(ctx.db) {
  // Has to run before this engine starts a turn, since recovery takes every row marked 'running'
  // for a leftover.
  recover_interrupted_turns();
}

TurnEngine::~TurnEngine() { shutdown(); }

// The turn threads are detached and use the engine, so this blocks until the running count is
// zero. The notification wakes turns sleeping in wait_until, which then close as interrupted.
void TurnEngine::shutdown() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return running_turns_ == 0; });
}

// True when the time has come, false as soon as the engine is stopping. The predicate is needed
// because finishing turns notify the same condition variable, and that must not cut a wait short.
bool TurnEngine::wait_until(std::chrono::steady_clock::time_point when) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, when, [&] { return stopping_.load(); });
  return !stopping_;
}

// Check and claim happen under one lock, so of two simultaneous starts in a chat only one gets
// through. Whoever receives a log must go on to launch the turn or release the claim.
std::expected<std::shared_ptr<TurnLog>, Refusal> TurnEngine::reserve(const std::string& thread_id) {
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
    // A turn still starting may yet be refused or fail to store, so its id is left out of the
    // answer.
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
  std::scoped_lock lock(mutex_);
  // Comparing the turn id keeps a release from removing a claim that belongs to another turn of
  // the same chat.
  if (const auto found = claims_.find(thread_id);
      found != claims_.end() && found->second.turn_id == turn_id) {
    claims_.erase(found);
  }
  // Readers that already hold the shared pointer keep the log; only new lookups stop finding it.
  logs_.erase(turn_id);
}

void TurnEngine::launch(std::unique_ptr<TurnRun> run) {
  // Set before the thread exists; set later, it could overwrite the settling phase of a very short
  // turn.
  set_phase(run->thread_id, Phase::running);
  {
    std::scoped_lock lock(mutex_);
    // Counted before the thread starts, so a shutdown waits even for a turn that has not begun to
    // stream.
    ++running_turns_;
  }
  std::thread([this, runner = std::make_shared<Runner>(*this, std::move(run))] {
    (*runner)();
    // Held through the notification: shutdown needs this mutex to return, so the engine cannot be
    // destroyed before notify_all has been called.
    std::scoped_lock lock(mutex_);
    --running_turns_;
    changed_.notify_all();
  }).detach();
}

std::optional<std::string> TurnEngine::live_turn(const std::string& thread_id) {
  std::scoped_lock lock(mutex_);
  const auto found = claims_.find(thread_id);
  // A starting turn does not count as live, but one that is settling still does.
  if (found == claims_.end() || found->second.phase == Phase::starting) return std::nullopt;
  return found->second.turn_id;
}

std::shared_ptr<TurnLog> TurnEngine::find_log(const std::string& turn_id) {
  std::scoped_lock lock(mutex_);
  const auto found = logs_.find(turn_id);
  return found == logs_.end() ? nullptr : found->second;
}

TurnEngine::Started TurnEngine::start_user_turn(const ThreadRow& thread, Json user_message,
                                                std::string scenario, std::string model) {
  // Reserved before anything is written, so a refused start leaves no user message behind.
  auto log = reserve(thread.id);
  if (!log) return log;
  auto run = std::make_unique<TurnRun>();
  run->log = *log;
  run->thread_id = thread.id;
  run->owner_oid = thread.owner_oid;
  run->approval_mode = thread.approval_mode.value_or("ask");
  run->scenario = std::move(scenario);
  run->model = std::move(model);
  // The id is fixed now because the turn row refers to it, although the message itself is stored
  // only when the turn ends.
  run->message = {{"id", auth::random_uuid()}, {"role", "assistant"}, {"parts", Json::array()}};
  try {
    auto guard = ctx_.db.lock();
    const std::string now = iso8601(ctx_.config.clock());
    // User message, title and turn row are stored together or not at all.
    store::in_transaction(ctx_.db, [&] {
      insert_message(ctx_.db, thread.id, user_message, now);
      // Only an untitled chat gets a title, built from the text parts joined without a separator:
      // "Fix" and " login" give "Fix login" before normalising. An empty result leaves the chat
      // untitled.
      if (!thread.title) {
        std::string text;
        for (const auto& part : user_message["parts"]) {
          if (part.value("type", "") == "text") text += part.value("text", "");
        }
        if (const auto title = normalise_title(text); !title.empty()) {
          ctx_.db.prepare("UPDATE chat_threads SET title = ? WHERE id = ?")
              .bind(1, title)
              .bind(2, thread.id)
              .run();
        }
      }
      ctx_.db
          .prepare(
              "INSERT INTO chat_turns (id, thread_id, message_id, status, script, started_at) "
              "VALUES (?, ?, ?, 'running', ?, ?)")
          .bind(1, run->log->turn_id())
          .bind(2, thread.id)
          .bind(3, run->message.value("id", ""))
          .bind(4, script_json(run->scenario, 0, run->model).dump())
          .bind(5, now)
          .run();
    });
  } catch (const store::StoreError&) {
    // Without the release, the chat would stay claimed by a turn that never runs.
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
  // Every refusal after the reservation goes through here, so that the claim is given back and the
  // log ended.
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
    std::optional<std::string> paused_turn;
    Json script;
    if (last && last->value("role", "") == "assistant") {
      // A continuation reuses its message's id, so several turns can belong to one message. The
      // newest decides, and it must be paused.
      auto turn = ctx_.db.prepare(
          "SELECT id, status, script FROM chat_turns WHERE message_id = ? "
          "ORDER BY rowid DESC LIMIT 1");
      if (turn.bind(1, last->value("id", "")).step() && turn.text(1) == "paused") {
        paused_turn = turn.text(0);
        script = Json::parse(turn.text(2));
      }
    }
    if (paused_turn) {
      // Adds undecided approvals and pending questions; both subqueries share the one bound id.
      // With two approvals of which one is decided, the sum is 1 and the turn stays paused.
      auto open = ctx_.db.prepare(
          "SELECT (SELECT COUNT(*) FROM chat_approvals WHERE turn_id = ?1 AND approved IS NULL) "
          "+ (SELECT COUNT(*) FROM chat_interactions WHERE turn_id = ?1 AND status = 'pending')");
      open.bind(1, *paused_turn).step();
      if (open.integer(0) > 0) paused_turn.reset();
    }
    if (!paused_turn) return refuse({409, {{"error", "no pending approval"}}});
    run->scenario = script.value("scenario", "prose");
    run->step = script.value("step", 0);
    run->model = script.value("model", "");
    run->message = std::move(*last);
    const std::string now = iso8601(ctx_.config.clock());
    store::in_transaction(ctx_.db, [&] {
      // The old turn leaves 'paused' in the same transaction that adds its successor, so one pause
      // cannot be continued twice.
      ctx_.db.prepare("UPDATE chat_turns SET status = 'continued' WHERE id = ?")
          .bind(1, *paused_turn)
          .run();
      ctx_.db
          .prepare(
              "INSERT INTO chat_turns (id, thread_id, message_id, status, script, started_at) "
              "VALUES (?, ?, ?, 'running', ?, ?)")
          .bind(1, run->log->turn_id())
          .bind(2, thread.id)
          .bind(3, run->message.value("id", ""))
          .bind(4, script.dump())
          .bind(5, now)
          .run();
    });
  } catch (const store::StoreError&) {
    // Called only to release the claim and end the log; its return value is dropped and the store
    // error goes on to the caller.
    refuse({500, {}});
    throw;
  }
  launch(std::move(run));
  return log;
}

// Rebuilds each leftover turn by replaying its stored events onto its message, then closes it as
// interrupted. It must not run while another engine has live turns in the same database, as their
// rows look the same.
void TurnEngine::recover_interrupted_turns() {
  auto& db = ctx_.db;
  auto guard = db.lock();
  struct Left {
    std::string turn_id, thread_id, message_id;
  };
  std::vector<Left> left;
  {
    // The rows are collected first and the query closed, because the loop below changes the status
    // it selects on.
    auto query =
        db.prepare("SELECT id, thread_id, message_id FROM chat_turns WHERE status = 'running'");
    while (query.step()) left.push_back({query.text(0), query.text(1), query.text(2)});
  }
  const std::string now = iso8601(ctx_.config.clock());
  for (const auto& turn : left) {
    // Found for a continuation, whose message was saved at the pause. Otherwise an empty message
    // with the recorded id is the base for the replay.
    auto stored = load_message(db, turn.message_id);
    MessageAssembly assembly(stored.value_or(
        Json{{"id", turn.message_id}, {"role", "assistant"}, {"parts", Json::array()}}));
    std::int64_t last_seq = 0;
    {
      auto events =
          db.prepare("SELECT seq, payload FROM chat_turn_events WHERE turn_id = ? ORDER BY seq");
      events.bind(1, turn.turn_id);
      while (events.step()) {
        // Ends as the highest stored number, or 0 without events. After 41 the closing chunks get
        // 42, 43 and 44.
        last_seq = events.integer(0);
        assembly.apply(Json::parse(events.text(1)));
      }
    }
    // The same three chunks, in the same order, that a running turn emits when a shutdown
    // interrupts it.
    const Json ending[] = {{{"type", "error"}, {"errorText", kInterruptedText}},
                           {{"type", "data-turn-status"},
                            {"data", {{"turnId", turn.turn_id}, {"status", "interrupted"}}},
                            {"transient", true}},
                           {{"type", "finish"}, {"finishReason", "error"}}};
    // One transaction per turn: if it fails, the row still says 'running' and the next start can
    // replay it from the same events.
    store::in_transaction(db, [&] {
      for (const auto& chunk : ending) {
        db.prepare("INSERT INTO chat_turn_events (turn_id, seq, payload) VALUES (?, ?, ?)")
            .bind(1, turn.turn_id)
            .bind(2, ++last_seq)
            .bind(3, chunk.dump())
            .run();
        assembly.apply(chunk);
      }
      cancel_undecided_approvals(db, turn.turn_id, assembly.message());
      save_message(db, turn.thread_id, assembly.message(), !stored.has_value(), now);
      db.prepare("UPDATE chat_turns SET status = 'interrupted', ended_at = ? WHERE id = ?")
          .bind(1, now)
          .bind(2, turn.turn_id)
          .run();
    });
    spdlog::info("turn {} was left running and is now marked interrupted", turn.turn_id);
  }
}

}  // namespace orvia::gateway::chat
