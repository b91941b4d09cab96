/*
 * Serves the HTTP side of chat turns: sending a message, following a turn's events, stopping a
 * turn, deciding a tool approval and answering a question. A handler parses the body or query,
 * checks under the database lock that the thread belongs to the caller, and then either hands over
 * to the turn engine or updates the stored rows and message itself. Sends and follows end in the
 * same event streaming call, fed by a live turn log or by the events saved for an ended turn.
 * Approvals and answers only change stored state; the client then sends a message with
 * continuation set to true so that the turn goes on.
 */
#include <memory>

#include "auth/secrets.h"
#include "chat/assistant/models.h"
#include "chat/assistant/scenarios.h"
#include "chat/routes/chat_routes.h"
#include "chat/turns/event_stream.h"
#include "chat/turns/message_assembly.h"
#include "chat/turns/turn_store.h"
#include "skills/skill_store.h"

namespace orvia::gateway::chat {

namespace {

using http::Access;
using http::Call;

// The error text for attachmentIds spells this number out, so change both together. Ten ids pass
// and eleven are refused.
constexpr std::size_t kMaxAttachments = 10;
// Compared with std::string::size, so it counts bytes: 3000 ASCII characters fit, but only 1500
// characters of two UTF-8 bytes each.
constexpr std::size_t kMaxAnswerText = 3000;
// How long a question waits for its answer after the turn that asked ended.
constexpr auto kQuestionLifetime = std::chrono::hours(24);

// A refusal with a JSON body is passed on whole, because clients read fields such as code and
// turnId from it. A null body falls back to a plain error with the same status.
void send_refusal(Call& call, const Refusal& refusal) {
  if (refusal.body.is_null()) return http::send_error(call.res, refusal.status, "turn refused");
  http::send_json(call.res, refusal.status, refusal.body);
}

// The drop point a test-control fault sets for this stream, if any.
std::optional<int> take_drop_point(Call& call) {
  return call.ctx.faults.take_stream_drop(call.req.method, call.req.path);
}

// Each of the three functions holds its own shared_ptr to the log, so the log outlives the
// engine's interest in it for as long as a stream still uses the source. They are set by position:
// read, wait, cancel.
EventSource live_source(std::shared_ptr<TurnLog> log) {
  return {[log](std::int64_t after) { return log->read(after); },
          [log](std::int64_t after, TurnLog::Waiter waiter) {
            return log->notify_after(after, std::move(waiter));
          },
          [log](std::uint64_t ticket) { log->cancel(ticket); }};
}

// Streams a turn the caller has just started, from event 0. The turn id goes out as a header, so a
// client whose stream is cut before its first chunk can still follow the turn.
void stream_turn(Call& call, TurnEngine& engine, const std::shared_ptr<TurnLog>& log) {
  call.res.status = 200;
  call.res.set_header("X-Orvia-Turn-Id", log->turn_id());
  stream_events(call.res, engine, live_source(log),
                {FrameStyle::direct, 0, engine.settings().keep_alive, take_drop_point(call)});
}

// A user message from the request body, or a 400 answer and nothing.
std::optional<Json> user_message(Call& call, const Json& body, std::string& model) {
  const auto text = body.find("text");
  if (text == body.end() || !text->is_string()) {
    http::send_error(call.res, 400, "text must be a string");
    return std::nullopt;
  }
  Json metadata = Json::object();
  // The default goes in first, so a body without a model field still leaves the caller's out
  // parameter set. A model field that is present must name an enabled model, and the id from the
  // model table is what gets stored.
  model = std::string(kDefaultModel);
  if (const auto found = body.find("model"); found != body.end()) {
    const ModelInfo* chosen = found->is_string() ? find_model(found->get<std::string>()) : nullptr;
    if (chosen == nullptr || chosen->disabled) {
      http::send_error(call.res, 400, "unknown or disabled model");
      return std::nullopt;
    }
    model = chosen->id;
  }
  metadata["model"] = model;
  auto& db = call.ctx.db;
  // The lookup is made with the caller's own id, so a skill the caller may not use gets the same
  // answer as one that does not exist.
  if (const auto found = body.find("skillName"); found != body.end()) {
    if (!found->is_string() ||
        !skills::usable_skill_named(db, call.me().oid, found->get<std::string>())) {
      http::send_error(call.res, 400, "unknown skill");
      return std::nullopt;
    }
    metadata["skillName"] = *found;
  }
  // Unlike model and skillName, a timeZone of the wrong type is dropped without an error.
  if (const auto found = body.find("timeZone"); found != body.end() && found->is_string()) {
    metadata["timeZone"] = *found;
  }
  Json parts = Json::array();
  // Empty text adds no part, which lets a message consist of attachments alone. Text of only
  // spaces is not empty and does become a part.
  if (!text->get<std::string>().empty()) {
    parts.push_back({{"type", "text"}, {"text", *text}, {"state", "done"}});
  }
  const Json ids = body.value("attachmentIds", Json::array());
  if (!ids.is_array() || ids.size() > kMaxAttachments) {
    http::send_error(call.res, 400, "attachmentIds must be a list of at most 10 ids");
    return std::nullopt;
  }
  for (const auto& id : ids) {
    auto file = db.prepare(
        "SELECT media_type, filename FROM chat_attachments WHERE id = ? AND owner_oid = ?");
    // The type check comes first because get<std::string> would throw on a number or an object.
    // Someone else's attachment matches no row, so it is answered like an unknown id.
    if (!id.is_string() || !file.bind(1, id.get<std::string>()).bind(2, call.me().oid).step()) {
      http::send_error(call.res, 400, "unknown attachment");
      return std::nullopt;
    }
    parts.push_back({{"type", "file"},
                     {"url", "/chat/attachments/" + id.get<std::string>()},
                     {"mediaType", file.text(0)},
                     {"filename", file.text(1)}});
  }
  // Reached with no parts when the text is empty and no attachment ids were given.
  if (parts.empty()) {
    http::send_error(call.res, 400, "a message needs text or an attachment");
    return std::nullopt;
  }
  return Json{{"id", auth::random_uuid()},
              {"role", "user"},
              {"parts", std::move(parts)},
              {"metadata", std::move(metadata)}};
}

// Starts a turn from a new message, or goes on with a paused one when continuation is true. A
// continuation needs no text, so the body's other fields are not checked for it.
void send_message(Call& call, TurnEngine& engine) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  std::optional<ThreadRow> thread;
  std::optional<Json> message;
  std::string model;
  const bool continuation = body->value("continuation", false) == true;
  {
    // The guard covers the ownership check and the lookups made while building the message. It
    // ends with this block, before the engine is called.
    auto guard = call.ctx.db.lock();
    thread = owned_thread(call);
    if (!thread) return;
    if (!continuation) {
      message = user_message(call, *body, model);
      if (!message) return;
    }
  }
  std::string text;
  if (message) {
    // Gathered before the message is moved into the engine below. File parts have no text field
    // and add nothing, so the scenario is chosen from the typed words alone.
    for (const auto& part : (*message)["parts"]) text += part.value("text", "");
  }
  auto started = continuation ? engine.start_continuation(*thread)
                              : engine.start_user_turn(*thread, std::move(*message),
                                                       choose_scenario(text), model);
  if (!started) return send_refusal(call, started.error());
  stream_turn(call, engine, *started);
}

// Replays a turn after a given event id and, if it is still running, goes on with it live. With
// after=3 the first event sent is number 4.
void follow_turn(Call& call, TurnEngine& engine) {
  const auto after = http::integer_param(call.req, call.res, "after", 0, 0, INT64_MAX,
                                         "after must be a non-negative integer");
  if (!after) return;
  const std::string& turn_id = call.params[1];
  auto& db = call.ctx.db;
  EventSource source;
  std::shared_ptr<TurnLog> log;
  {
    auto guard = db.lock();
    const auto thread = owned_thread(call);
    if (!thread) return;
    const auto turn = find_turn(db, turn_id);
    // A turn id from another thread gets the same 404 as an unknown one, so owning one thread
    // gives no view into others.
    if (!turn || turn->thread_id != thread->id) {
      return http::send_error(call.res, 404, "turn not found");
    }
    log = engine.find_log(turn_id);
    if (!log) {
      // The turn has ended: every one of its events is in the database.
      auto events = std::make_shared<std::vector<TurnEvent>>(load_events(db, turn_id, *after));
      // The saved events are loaded once and shared with this function, which filters them again
      // on each read: after a read up to 5, only ids from 6 on are returned. Wait and cancel stay
      // unset, since the batch is built as the last one and nothing more will come.
      source.read = [events](std::int64_t from) {
        EventBatch batch{{}, true};
        for (const auto& event : *events) {
          if (event.id > from) batch.events.push_back(event);
        }
        return batch;
      };
    }
  }
  if (log) source = live_source(log);
  call.res.status = 200;
  stream_events(
      call.res, engine, std::move(source),
      {FrameStyle::followed, *after, engine.settings().keep_alive, take_drop_point(call)});
}

// Returns a pointer into the given message, so edits through it change that message. It holds only
// while the message lives and its parts list is not resized; nullptr means no tool part has this
// call id.
Json* tool_part(Json& message, const std::string& call_id) {
  for (auto& part : message["parts"]) {
    if (is_tool_part(part) && part.value("toolCallId", "") == call_id) return &part;
  }
  return nullptr;
}

// Records the user's yes or no on a tool call without running the call. The guard is held from the
// ownership check to the commit, so the state tested by the refusals is the state that gets
// written.
void decide_approval(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto approved = body->find("approved");
  if (approved == body->end() || !approved->is_boolean()) {
    return http::send_error(call.res, 400, "approved must be true or false");
  }
  const auto text_field = [&](const char* name) -> std::optional<std::string> {
    const auto found = body->find(name);
    if (found == body->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  const auto reason = text_field("reason");
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto thread = owned_thread(call);
  if (!thread) return;
  const auto approval = find_approval(db, thread->id, call.params[1]);
  if (!approval) return http::send_error(call.res, 404, "no such approval");
  // Lapsed is tested first, so an approval that can no longer be used reports approval_expired
  // whatever its other flags say. Only the not-ready answer is marked retryable.
  if (approval->lapsed) {
    return http::send_json(
        call.res, 409,
        Json{{"error", "this approval is no longer waiting"}, {"code", "approval_expired"}});
  }
  if (!approval->ready) {
    return http::send_json(
        call.res, 409,
        Json{{"error", "approval not ready"}, {"code", "approval_not_ready"}, {"retryable", true}});
  }
  if (approval->decided) {
    return http::send_json(
        call.res, 409, Json{{"error", "approval already decided"}, {"code", "approval_decided"}});
  }
  const auto& asked_reason = approval->reason;
  const std::string& call_id = approval->tool_call_id;
  // Only a yes needs the acknowledgement; a no goes through without it. A missing
  // acknowledgedReason is an empty optional, which differs from any reason that was asked, so
  // leaving it out is refused too.
  if (approved->get<bool>() && asked_reason && text_field("acknowledgedReason") != asked_reason) {
    return http::send_json(call.res, 409,
                           Json{{"error", "this approval needs its reason acknowledged"},
                                {"code", "approval_reason_not_acknowledged"}});
  }
  auto message = load_message(db, approval->message_id);
  // The decision row and the message part change in one transaction, so a reader of the thread
  // cannot find one without the other. If the message or its part is not found, the decision is
  // still recorded.
  store::in_transaction(db, [&] {
    record_decision(db, approval->id, approved->get<bool>(), reason,
                    iso8601(call.ctx.config.clock()));
    if (Json* part = message ? tool_part(*message, call_id) : nullptr) {
      (*part)["state"] = "approval-responded";
      (*part)["approval"]["approved"] = approved->get<bool>();
      if (reason) (*part)["approval"]["reason"] = *reason;
      update_message(db, *message);
    }
  });
  http::send_json(call.res, 200, Json{{"ok", true}});
}

// Why an answer does not fit the question, or nothing when it does.
std::optional<std::string> answer_problem(const Json& question, const Json& answer) {
  const std::string type = question.value("answerType", "text");
  const Json options = question.value("options", Json::array());
  // Options are matched by their value field, so answering with any other field of an option is
  // refused. JSON equality also compares kinds: the string "1" does not match the number 1.
  const auto is_option = [&](const Json& value) {
    for (const auto& option : options) {
      if (option.is_object() && option.value("value", Json()) == value) return true;
    }
    return false;
  };
  if (type == "choice" && !is_option(answer)) return "pick one of the options";
  if (type == "multi") {
    if (!answer.is_array() || answer.empty()) return "pick at least one option";
    for (const auto& value : answer) {
      if (!is_option(value)) return "pick only listed options";
    }
  }
  if (type == "confirm" && !answer.is_boolean()) return "answer yes or no";
  if (type == "text") {
    if (!answer.is_string() ||
        answer.get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos) {
      return "write an answer";
    }
    if (answer.get<std::string>().size() > kMaxAnswerText) return "the answer is too long";
  }
  // The types without a check above, such as date and form, come down to this one rule: anything
  // but null is accepted.
  if (answer.is_null()) return "an answer is required";
  return std::nullopt;
}

// Why the answer cannot go to this question (the 409 body), or nothing when it can.
std::optional<Json> question_refusal(const QuestionRow& question, const Json& body,
                                     std::chrono::system_clock::time_point now) {
  // The order of the checks below decides which code a client sees when several apply: a wrong id
  // is reported before the question's own status is looked at.
  const auto refusal = [](std::string_view error, std::string_view code) {
    return Json{{"error", error}, {"code", code}};
  };
  const auto named = [&](const char* field) { return body.contains(field); };
  // Both ids are optional. A body that names neither is matched by the call id in the path alone,
  // and one that names an id must name the right one.
  for (const auto& [field, expected] : {std::pair{"interactionId", question.interaction_id},
                                        std::pair{"messageId", question.message_id}}) {
    if (named(field) && body[field] != expected) {
      return refusal("this question was replaced by a newer one", "question_mismatch");
    }
  }
  // Reached when the messageId matched but came alone, as a wrong one was already refused above.
  if (named("messageId") && !named("interactionId")) {
    return refusal("name the question's interactionId with its messageId",
                   "question_generation_required");
  }
  if (question.status == "superseded") {
    return refusal("a newer message was sent after this question", "question_superseded");
  }
  // Timestamps are compared as text, which gives time order because the ISO format has fixed
  // width, largest unit first. With now at noon on 2 January the cutoff is noon on 1 January, and
  // a question from 11:59 that day has expired. An empty asked_at skips the age test.
  if (question.status == "expired" || (question.status == "pending" && !question.asked_at.empty() &&
                                       question.asked_at < iso8601(now - kQuestionLifetime))) {
    return refusal("expired", "question_expired");
  }
  // This body carries no code field, which is why the caller reads code with an empty default.
  if (question.status != "pending") return Json{{"error", "already answered"}};
  if (question.pending_for_call > 1) {
    return refusal("more than one question waits under this call", "question_ambiguous");
  }
  return std::nullopt;
}

// Stores an answer while the thread has no running turn. The second path parameter is the tool
// call's id, not the interaction id; the interaction comes from the row found under that call.
void answer_question(Call& call, TurnEngine& engine) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const Json answer = body->value("answer", Json());
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto thread = owned_thread(call);
  if (!thread) return;
  if (engine.live_turn(thread->id))
    return http::send_error(call.res, 409, "turn already streaming");
  const auto question = find_question(db, thread->id, call.params[1]);
  if (!question) return http::send_error(call.res, 404, "no such question");
  const std::string& interaction_id = question->interaction_id;
  const std::string& message_id = question->message_id;
  if (const auto refusal = question_refusal(*question, *body, call.ctx.config.clock())) {
    // Age is judged when an answer arrives, so a question found too old is marked here and its
    // stored status then agrees with the refusal.
    if (refusal->value("code", "") == "question_expired") expire_question(db, interaction_id);
    return http::send_json(call.res, 409, *refusal);
  }
  if (const auto problem = answer_problem(question->input, answer)) {
    return http::send_json(call.res, 400,
                           Json{{"error", "answer not accepted"}, {"reason", *problem}});
  }
  auto message = load_message(db, message_id);
  // The answer row and the tool part's output are saved together, so a thread read shows the
  // question either open or answered in both places.
  store::in_transaction(db, [&] {
    record_answer(db, interaction_id, answer);
    if (Json* part = message ? tool_part(*message, call.params[1]) : nullptr) {
      (*part)["state"] = "output-available";
      (*part)["output"] = {{"status", "answered"}, {"answer", answer}};
      update_message(db, *message);
    }
  });
  http::send_json(call.res, 200, Json{{"ok", true}});
}

// Checks ownership under the lock and lets go of it before asking the engine to stop. The status
// sent back is how the turn really ended, so a turn that had failed earlier answers failed.
void stop_turn(Call& call, TurnEngine& engine) {
  const std::string& turn_id = call.params[1];
  {
    auto guard = call.ctx.db.lock();
    const auto thread = owned_thread(call);
    if (!thread) return;
    const auto turn = find_turn(call.ctx.db, turn_id);
    if (!turn || turn->thread_id != thread->id) {
      return http::send_error(call.res, 404, "turn not found");
    }
  }
  const auto stopped = engine.stop_turn(turn_id);
  if (!stopped) return send_refusal(call, stopped.error());
  http::send_json(call.res, 200, Json{{"ok", true}, {"status", *stopped}});
}

}  // namespace

// The capture groups fill call.params in order: 0 is the thread, 1 the turn, approval or call. The
// handlers hold the engine by reference, so it must outlive the router. Deciding an approval needs
// no engine and is registered directly.
void add_turn_routes(http::Router& router, TurnEngine& engine) {
  router.add("POST", "/chat/threads/([^/]+)/messages", Access::signed_in,
             [&engine](Call& call) { send_message(call, engine); });
  router.add("GET", "/chat/threads/([^/]+)/turns/([^/]+)/events", Access::signed_in,
             [&engine](Call& call) { follow_turn(call, engine); });
  router.add("POST", "/chat/threads/([^/]+)/turns/([^/]+)/stop", Access::signed_in,
             [&engine](Call& call) { stop_turn(call, engine); });
  router.add("POST", "/chat/threads/([^/]+)/approvals/([^/]+)", Access::signed_in, decide_approval);
  router.add("POST", "/chat/threads/([^/]+)/answers/([^/]+)", Access::signed_in,
             [&engine](Call& call) { answer_question(call, engine); });
}

}  // namespace orvia::gateway::chat
