/*
 * Drives the chat turn endpoints through a test gateway and checks that the live stream, its
 * replay and the stored thread agree. The words of a sent message pick the scripted scenario, such
 * as "create it" for a tool call or "ask me" for a question, so the texts in the tests matter.
 * Most tests share a fixture with one gateway and one user; those that must act in the middle of a
 * turn build a slower gateway and read the stream on another thread. The helpers at the top pull
 * types, text and status out of the streamed chunks or the stored messages. The crash tests also
 * delete event rows between a crash and a restart to imitate writes that were lost.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <numeric>
#include <random>
#include <thread>
#include <tuple>

#include "chat/testing/chat_gateway.h"
#include "options.h"

namespace orvia::gateway::chat::testing {
namespace {

// A chunk without a type gives an empty string, so positions in the result match positions in the
// chunks.
std::vector<std::string> types_of(const std::vector<Json>& chunks) {
  std::vector<std::string> types;
  for (const auto& chunk : chunks) types.push_back(chunk.value("type", ""));
  return types;
}

// Points into the caller's vector, so the chunks must be kept in a variable for as long as the
// result is used.
const Json* first_of(const std::vector<Json>& chunks, std::string_view type) {
  for (const auto& chunk : chunks) {
    if (chunk.value("type", "") == type) return &chunk;
  }
  return nullptr;
}

std::string streamed_text(const std::vector<Json>& chunks) {
  std::string text;
  for (const auto& chunk : chunks) {
    if (chunk.value("type", "") == "text-delta") text += chunk.value("delta", "");
  }
  return text;
}

// A turn sends its status more than once, first near the start and again at the end. The last one
// wins here, so a whole stream gives the final status and an empty string means none was seen.
std::string turn_status(const std::vector<Json>& chunks) {
  std::string status;
  for (const auto& chunk : chunks) {
    if (chunk.value("type", "") == "data-turn-status") status = chunk["data"].value("status", "");
  }
  return status;
}

// The pointer refers into the message passed in, so that message must outlive it.
const Json* part_of_type(const Json& message, std::string_view type) {
  for (const auto& part : message["parts"]) {
    if (part.value("type", "") == type) return &part;
  }
  return nullptr;
}

// Joins the text parts of the whole message, which lets it be compared with the joined deltas even
// when tool parts stand between them.
std::string message_text(const Json& message) {
  std::string text;
  for (const auto& part : message["parts"]) {
    if (part.value("type", "") == "text") text += part.value("text", "");
  }
  return text;
}

// GoogleTest builds a new fixture for each test, so threads, permissions and run counts do not
// carry over from one to the next. The gateway is declared before the token because the token is
// requested from it.
class TurnRoutes : public ::testing::Test {
 protected:
  ChatGateway gateway;
  std::string ben = gateway.token(kBen);

  Reply read(const std::string& thread) const {
    return gateway.call("GET", "/chat/threads/" + thread, ben);
  }
  Reply decide(const std::string& thread, const std::string& approval, bool approved,
               Json extra = Json::object()) const {
    // Set after the extra fields were passed in, so the approved argument wins over one in extra.
    extra["approved"] = approved;
    return gateway.call("POST", "/chat/threads/" + thread + "/approvals/" + approval, ben, extra);
  }
  Stream continue_turn(const std::string& thread) const {
    return gateway.send(thread, ben, {{"continuation", true}});
  }
};

TEST_F(TurnRoutes, gateway_chat_prose_turn_streams_saves_and_replays_the_same_log) {
  const auto thread = gateway.new_thread(ben);
  const auto sent = gateway.send(thread, ben, {{"text", "Hello   there\nfriend"}});
  ASSERT_EQ(sent.status, 200);
  ASSERT_TRUE(sent.done);
  const auto chunks = sent.chunks();
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front().value("type", ""), "start");
  EXPECT_EQ(chunks.back().value("type", ""), "finish");
  EXPECT_EQ(turn_status(chunks), "completed");
  // Event ids count up from 1 with no gaps: for a stream of three chunks iota fills in 1, 2, 3.
  std::vector<std::int64_t> expected_ids(chunks.size());
  std::iota(expected_ids.begin(), expected_ids.end(), 1);
  EXPECT_EQ(sent.ids(), expected_ids);

  // No position is given here, so the route starts from 0 and the replay has to match the first
  // stream in both content and ids.
  const auto replay = gateway.follow(thread, sent.turn_id, ben, std::nullopt);
  EXPECT_TRUE(replay.done);
  EXPECT_EQ(replay.chunks(), chunks);
  EXPECT_EQ(replay.ids(), expected_ids);

  const auto detail = read(thread);
  ASSERT_EQ(detail.status, 200);
  // The title comes from the message with each run of spaces and line breaks made into one space.
  EXPECT_EQ(detail.body["thread"]["title"], "Hello there friend");
  EXPECT_TRUE(detail.body["liveTurn"].is_null());
  ASSERT_EQ(detail.body["messages"].size(), 2u);
  const auto& answer = detail.body["messages"][1];
  EXPECT_EQ(answer["role"], "assistant");
  // The id announced in the start chunk is the id the answer is stored under, so a client can
  // match its streamed message with a later read.
  EXPECT_EQ(answer["id"], chunks.front()["messageId"]);
  EXPECT_EQ(message_text(answer), streamed_text(chunks));
  // The equality above would also hold for two empty texts; this makes sure real text came
  // through.
  EXPECT_NE(message_text(answer).find("**three**"), std::string::npos);
  EXPECT_NE(part_of_type(answer, "data-model"), nullptr);
  // The model is kept in the stored message, while the turn status belongs to the stream only.
  EXPECT_EQ(part_of_type(answer, "data-turn-status"), nullptr);
}

TEST_F(TurnRoutes, gateway_chat_resumed_streams_give_the_exact_log_at_random_drop_points) {
  // The fixed seed repeats the same cut points from run to run, so a failure can be reproduced.
  std::mt19937 random(20261216);
  for (int turn = 0; turn < 4; ++turn) {
    const auto thread = gateway.new_thread(ben);
    // The range starts at 0, so the very first stream can also be cut at its earliest point. The
    // turn id must be known even then, which the assertion below checks.
    std::uniform_int_distribution<int> first_cut(0, 60);
    gateway.drop_next_stream("/chat/threads/*/messages", first_cut(random));
    auto piece = gateway.send(thread, ben, {{"text", "a long answer please"}});
    ASSERT_EQ(piece.status, 200);
    const std::string turn_id = piece.turn_id;
    ASSERT_FALSE(turn_id.empty());
    std::vector<Frame> assembled = piece.frames;
    bool done = piece.done;
    std::int64_t after = piece.last_id();
    // The limit of 200 attempts turns a stream that never finishes into a failed assertion instead
    // of an endless loop.
    for (int attempt = 0; !done && attempt < 200; ++attempt) {
      std::uniform_int_distribution<int> cut(0, 40);
      // Only the first 12 follows are cut. Later ones run undisturbed, so the turn is certain to
      // get a chance to finish.
      const bool cut_this_one = attempt < 12;
      if (cut_this_one) gateway.drop_next_stream("/chat/threads/*/turns/*/events", cut(random));
      piece = gateway.follow(thread, turn_id, ben, after);
      ASSERT_EQ(piece.status, 200);
      assembled.insert(assembled.end(), piece.frames.begin(), piece.frames.end());
      done = piece.done;
      // A piece cut before its first event has no id to go on from. Keeping the old position
      // matters: after event 17 an empty piece must resume at 17, as falling back to 0 would
      // collect events 1 to 17 twice.
      if (piece.last_id() > 0) after = piece.last_id();
    }
    ASSERT_TRUE(done);
    const auto whole = gateway.follow(thread, turn_id, ben, 0);
    std::vector<std::int64_t> ids;
    for (const auto& frame : assembled) {
      // Frames without an id are not log events, so they have no place in the comparison.
      if (frame.id) ids.push_back(*frame.id);
    }
    std::vector<std::int64_t> expected(whole.ids().size());
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(whole.ids(), expected);
    // Equality with 1 to n catches a lost event, a repeated one and a wrong order all at once.
    EXPECT_EQ(ids, expected) << "turn " << turn;
    // An empty Stream is filled with the collected frames only to reuse its parsing of frames into
    // chunks.
    Stream joined;
    joined.frames = assembled;
    EXPECT_EQ(streamed_text(joined.chunks()), streamed_text(whole.chunks()));
  }
}

TEST_F(TurnRoutes, gateway_chat_running_turn_shows_in_thread_read_and_refuses_a_second_send) {
  // The set token rate keeps the turn running long enough for the reads and the second send below.
  ChatGateway slow({.token_rate = 300});
  const auto token = slow.token(kBen);
  const auto thread = slow.new_thread(token);
  std::promise<std::string> started;
  // The lambda uses the locals above by reference. The future from std::async waits in its
  // destructor and is destroyed before them, so they stay valid even when an assertion returns
  // early.
  auto turn = std::async(std::launch::async, [&] {
    bool told = false;
    return slow.send(thread, token, {{"text", "something long"}}, [&](const Frame& frame) {
      // The status chunk comes again at the end of the turn, and setting a promise twice throws,
      // so the flag lets only the first one through.
      if (!told && frame.data.find("data-turn-status") != std::string::npos) {
        told = true;
        started.set_value(Json::parse(frame.data)["data"].value("turnId", ""));
      }
      return true;
    });
  });
  const std::string turn_id = started.get_future().get();

  const auto during = slow.call("GET", "/chat/threads/" + thread, token);
  EXPECT_EQ(during.body["liveTurn"], (Json{{"turnId", turn_id}}));
  // While the turn runs only the user's message is stored; the answer joins it at the end, as the
  // count of 2 below shows.
  ASSERT_EQ(during.body["messages"].size(), 1u);
  EXPECT_EQ(during.body["messages"][0]["role"], "user");

  const auto second = slow.send(thread, token, {{"text", "another"}});
  EXPECT_EQ(second.status, 409);
  const auto refusal = Json::parse(second.error);
  EXPECT_EQ(refusal["code"], "turn_running");
  // The refusal names the running turn, which gives the client what it needs to follow that turn.
  EXPECT_EQ(refusal["turnId"], turn_id);

  // A follower that joins late sees the whole turn from its first event.
  const auto followed = slow.follow(thread, turn_id, token, std::nullopt);
  const auto sent = turn.get();
  EXPECT_TRUE(followed.done);
  EXPECT_EQ(followed.chunks(), sent.chunks());

  const auto after = slow.call("GET", "/chat/threads/" + thread, token);
  EXPECT_TRUE(after.body["liveTurn"].is_null());
  EXPECT_EQ(after.body["messages"].size(), 2u);
}

TEST_F(TurnRoutes, gateway_chat_approved_call_is_settled_first_by_the_continuation) {
  const auto thread = gateway.new_thread(ben, {{"approvalMode", "ask"}});
  const auto paused = gateway.send(thread, ben, {{"text", "please create an issue"}});
  ASSERT_TRUE(paused.done);
  const auto chunks = paused.chunks();
  EXPECT_EQ(turn_status(chunks), "paused");
  EXPECT_EQ(chunks.back(), (Json{{"type", "finish"}, {"finishReason", "tool-calls"}}));
  const Json* request = first_of(chunks, "tool-approval-request");
  ASSERT_NE(request, nullptr);
  const std::string approval = request->value("approvalId", "");
  const std::string call = request->value("toolCallId", "");

  // Nothing is decided yet, so there is nothing to continue with.
  const auto early = continue_turn(thread);
  EXPECT_EQ(early.status, 409);
  EXPECT_EQ(Json::parse(early.error), (Json{{"error", "no pending approval"}}));

  EXPECT_EQ(decide(thread, approval, true).status, 200);
  // The second decision is the opposite of the first, so the approved value read back below also
  // shows that the first one stood.
  const auto again = decide(thread, approval, false);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["code"], "approval_decided");

  const auto stored = read(thread).body["messages"][1];
  // The paused message has text after its tool part, so the tool part has to be found by type and
  // not taken as the last one.
  EXPECT_EQ(stored["parts"].back()["type"], "text");
  const Json* tool = part_of_type(stored, "tool-jira_create_issue");
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ((*tool)["state"], "approval-responded");
  EXPECT_EQ((*tool)["approval"]["approved"], true);

  const auto resumed = continue_turn(thread);
  ASSERT_EQ(resumed.status, 200);
  const auto more = resumed.chunks();
  // The continuation writes on in the same assistant message instead of opening a new one.
  EXPECT_EQ(more.front()["messageId"], stored["id"]);
  const auto types = types_of(more);
  const auto output = std::ranges::find(types, "tool-output-available");
  const auto next_step = std::ranges::find(types, "start-step");
  ASSERT_NE(output, types.end());
  // The approved call's output has to come before the first new step, as that step builds on the
  // result. Comparing iterators compares positions in the stream.
  EXPECT_LT(output, next_step);
  EXPECT_EQ(first_of(more, "tool-output-available")->value("toolCallId", ""), call);
  EXPECT_EQ(turn_status(more), "completed");

  const auto final_read = read(thread).body;
  ASSERT_EQ(final_read["messages"].size(), 2u);
  const auto& message = final_read["messages"][1];
  EXPECT_EQ((*part_of_type(message, "tool-jira_create_issue"))["state"], "output-available");
  EXPECT_NE(message_text(message).find("ORV-142"), std::string::npos);
  // The approval was used up by the first continuation, so a second one has nothing to settle.
  EXPECT_EQ(continue_turn(thread).status, 409);
}

TEST_F(TurnRoutes, gateway_chat_two_calls_in_one_step_continue_only_when_both_are_decided) {
  const auto thread = gateway.new_thread(ben, {{"approvalMode", "ask"}});
  const auto paused = gateway.send(thread, ben, {{"text", "compare the two"}});
  std::vector<std::string> approvals;
  for (const auto& chunk : paused.chunks()) {
    if (chunk.value("type", "") == "tool-approval-request") {
      approvals.push_back(chunk.value("approvalId", ""));
    }
  }
  ASSERT_EQ(approvals.size(), 2u);
  EXPECT_EQ(decide(thread, approvals[0], true).status, 200);
  // One decision out of two is not enough: the step goes on only when both calls have theirs.
  EXPECT_EQ(continue_turn(thread).status, 409);
  EXPECT_EQ(decide(thread, approvals[1], false, {{"reason", "not now"}}).status, 200);

  const auto resumed = continue_turn(thread);
  const auto types = types_of(resumed.chunks());
  const auto settled_end = std::ranges::find(types, "start-step");
  // Counting stops at the first start-step, so only results that settle the paused calls are
  // counted: one output for the approved call and one denial for the rejected one.
  EXPECT_EQ(std::count(types.begin(), settled_end, "tool-output-available"), 1);
  EXPECT_EQ(std::count(types.begin(), settled_end, "tool-output-denied"), 1);
  const auto message = read(thread).body["messages"][1];
  EXPECT_EQ((*part_of_type(message, "tool-confluence_search_pages"))["approval"]["reason"],
            "not now");
  EXPECT_NE(message_text(message).find("I did not search Confluence."), std::string::npos);
}

TEST_F(TurnRoutes, gateway_chat_decision_waits_until_the_asking_turn_is_saved) {
  // A low rate leaves a gap between the chunk that asks and the end of the turn. The early
  // decision has to fall into that gap.
  ChatGateway slow({.token_rate = 25});
  const auto token = slow.token(kBen);
  const auto thread = slow.new_thread(token, {{"approvalMode", "ask"}});
  Reply during;
  const auto paused = slow.send(thread, token, {{"text", "create it"}}, [&](const Frame& frame) {
    // The reply's status stays 0 until the request is made, so it also serves as the flag that
    // lets the decision go out once. It is sent from inside the stream callback, while the turn is
    // still unsaved.
    if (during.status == 0 && frame.data.find("tool-approval-request") != std::string::npos) {
      const auto approval = Json::parse(frame.data).value("approvalId", "");
      during = slow.call("POST", "/chat/threads/" + thread + "/approvals/" + approval, token,
                         {{"approved", true}});
    }
    return true;
  });
  ASSERT_TRUE(paused.done);
  EXPECT_EQ(during.status, 409);
  EXPECT_EQ(
      during.body,
      (Json{{"error", "approval not ready"}, {"code", "approval_not_ready"}, {"retryable", true}}));
  // The chunks are a temporary here. Using the pointer within the same statement is fine because
  // the temporary lives to its end and value returns a copy.
  const auto approval = first_of(paused.chunks(), "tool-approval-request")->value("approvalId", "");
  EXPECT_EQ(slow.call("POST", "/chat/threads/" + thread + "/approvals/" + approval, token,
                      {{"approved", true}})
                .status,
            200);
}

TEST_F(TurnRoutes, gateway_chat_permissions_and_mode_decide_whether_a_call_asks) {
  struct Case {
    const char* name;
    const char* mode;
    std::optional<const char*> setting;  // on jira_create_issue
    bool asks;
    bool hidden;
  };
  // The user's own setting for a tool wins over the thread's mode in both directions: allow runs
  // it under ask, and ask holds it under all. The mode counts only when there is no setting.
  const Case cases[] = {
      {"mode all runs writes", "all", std::nullopt, false, false},
      {"mode reads asks before writes", "reads", std::nullopt, true, false},
      {"own allow beats mode ask", "ask", "allow", false, false},
      {"own ask beats mode all", "all", "ask", true, false},
      {"own deny hides the tool", "all", "deny", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setting) {
      gateway.call("PUT", "/chat/tool-permissions/jira_create_issue", ben,
                   {{"effect", *c.setting}});
    } else {
      // The cases share one gateway, so a case without a setting has to clear whatever is stored
      // for this tool.
      gateway.call("DELETE", "/chat/tool-permissions/jira_create_issue", ben);
    }
    const auto thread = gateway.new_thread(ben, {{"approvalMode", c.mode}});
    const auto chunks = gateway.send(thread, ben, {{"text", "create it"}}).chunks();
    EXPECT_EQ(first_of(chunks, "tool-approval-request") != nullptr, c.asks);
    // Deny differs from a refused call: the tool call never starts, and the turn still completes.
    EXPECT_EQ(first_of(chunks, "tool-input-start") == nullptr, c.hidden);
    EXPECT_EQ(turn_status(chunks), c.asks ? "paused" : "completed");
  }
}

TEST_F(TurnRoutes, gateway_chat_forced_reason_asks_and_must_be_acknowledged) {
  // The own allow and the mode all would each let the call run, so the approval request below can
  // come only from the forced reason.
  gateway.call("PUT", "/chat/tool-permissions/jira_create_issue", ben, {{"effect", "allow"}});
  const auto thread = gateway.new_thread(ben, {{"approvalMode", "all"}});
  const auto chunks = gateway.send(thread, ben, {{"text", "something sensitive"}}).chunks();
  const Json* reason = first_of(chunks, "data-approval-reason");
  const Json* request = first_of(chunks, "tool-approval-request");
  ASSERT_NE(reason, nullptr);
  ASSERT_NE(request, nullptr);
  const std::string approval = request->value("approvalId", "");
  EXPECT_EQ((*reason)["data"], (Json{{"approvalId", approval},
                                     {"toolCallId", request->value("toolCallId", "")},
                                     {"reason", "run_code_taint"}}));
  // A yes without the acknowledgement is refused but does not use the approval up; the same
  // approval is accepted on the next line.
  EXPECT_EQ(decide(thread, approval, true).body["code"], "approval_reason_not_acknowledged");
  EXPECT_EQ(decide(thread, approval, true, {{"acknowledgedReason", "run_code_taint"}}).status, 200);
}

TEST_F(TurnRoutes, gateway_chat_question_is_answered_once_then_the_run_goes_on) {
  const auto thread = gateway.new_thread(ben);
  const auto asked = gateway.send(thread, ben, {{"text", "ask me something"}});
  EXPECT_EQ(turn_status(asked.chunks()), "paused");
  const auto detail = read(thread).body;
  ASSERT_EQ(detail["pendingInteractions"].size(), 1u);
  const auto pending = detail["pendingInteractions"][0];
  // Pending questions are listed with the id of the assistant message that asked, which is the
  // second message of the thread.
  EXPECT_EQ(pending["messageId"], detail["messages"][1]["id"]);
  EXPECT_EQ(pending["input"]["answerType"], "choice");
  // The path takes the call id. The interactionId is a separate field that may be sent in the
  // body.
  const std::string path = "/chat/threads/" + thread + "/answers/" + pending.value("callId", "");

  // Neither the unlisted option nor the wrong interaction id closes the question, as the correct
  // answer after them is still accepted.
  const auto wrong = gateway.call("POST", path, ben, {{"answer", "NOPE"}});
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.body["reason"], "pick one of the options");
  const auto mismatch =
      gateway.call("POST", path, ben, {{"answer", "ORV"}, {"interactionId", "other"}});
  EXPECT_EQ(mismatch.body["code"], "question_mismatch");
  EXPECT_EQ(
      gateway
          .call("POST", path, ben, {{"answer", "ORV"}, {"interactionId", pending["interactionId"]}})
          .status,
      200);
  const auto twice = gateway.call("POST", path, ben, {{"answer", "OPS"}});
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(twice.body["error"], "already answered");

  const auto stored = read(thread).body;
  EXPECT_TRUE(stored["pendingInteractions"].empty());
  // The stored output is ORV, so the later attempt with OPS changed nothing.
  EXPECT_EQ((*part_of_type(stored["messages"][1], "tool-ask_human"))["output"],
            (Json{{"status", "answered"}, {"answer", "ORV"}}));
  const auto resumed = continue_turn(thread);
  // The reply repeats the stored answer, which shows that the continuation reads it from the
  // thread; the request itself carries only the continuation flag.
  EXPECT_EQ(streamed_text(resumed.chunks()), "Thanks, I will use ORV.");
  // The help text of the program has to mention the phrase that triggers this scenario.
  EXPECT_NE(usage().find("ask me"), std::string_view::npos);
}

TEST_F(TurnRoutes, gateway_chat_widget_scenarios_ask_each_answer_type_and_offer_choices) {
  // The date and form answers have no rule of their own in the route, which accepts any value but
  // null for them. The choice must be a listed option and the confirmation a real boolean.
  for (const auto& [text, type, answer] : std::vector<std::tuple<std::string, std::string, Json>>{
           {"ask me", "choice", "ORV"},
           {"ask me a date", "date", "2027-01-04"},
           {"ask me to confirm", "confirm", true},
           {"ask me a form", "form", {{"title", "Disk full"}}},
       }) {
    SCOPED_TRACE(text);
    const auto thread = gateway.new_thread(ben);
    ASSERT_TRUE(gateway.send(thread, ben, {{"text", text}}).done);
    // Copied, because the reply it comes from is a temporary that is gone after this statement.
    const Json pending = read(thread).body["pendingInteractions"][0];
    EXPECT_EQ(pending["input"]["answerType"], type);
    const auto path = "/chat/threads/" + thread + "/answers/" + pending.value("callId", "");
    ASSERT_EQ(gateway.call("POST", path, ben, {{"answer", answer}}).status, 200);
    EXPECT_TRUE(streamed_text(continue_turn(thread).chunks()).starts_with("Thanks, I will use "));
  }
  const auto thread = gateway.new_thread(ben);
  const auto offered = gateway.send(thread, ben, {{"text", "pick one for me"}});
  EXPECT_EQ(turn_status(offered.chunks()), "completed");
  const Json stored = read(thread).body;
  // Offering choices with ask_user ends the turn at once with the options as input, while the
  // questions above use ask_human and pause it.
  const Json* choice = part_of_type(stored["messages"][1], "tool-ask_user");
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ((*choice)["state"], "output-available");
  EXPECT_EQ((*choice)["input"]["options"].size(), 2u);
}

// Each way an answer can miss its question, over HTTP.
TEST_F(TurnRoutes, gateway_chat_answers_that_miss_their_question_get_a_409_naming_why) {
  // The before step runs between the question and the answer and brings about the reason for the
  // refusal. The body is a function because the ids in it are known only once the question has
  // been asked.
  struct Case {
    const char* name;
    std::function<void(const std::string& thread, const Json& pending)> before;
    std::function<Json(const Json& pending)> body;
    Json expected;
  };
  // Names both ids correctly, so a refusal of this body must come from the question's state and
  // not from a mismatch.
  const auto bound = [](const Json& pending) {
    return Json{{"answer", "ORV"},
                {"interactionId", pending["interactionId"]},
                {"messageId", pending["messageId"]}};
  };
  const auto plain = [](const Json&) { return Json{{"answer", "ORV"}}; };
  // The SQL runs while the gateway is stopped. The fixture's token is replaced after the restart,
  // and since the lambdas capture by reference the later cases use the new one.
  const auto restart_with = [&](const std::string& sql) {
    gateway.stop();
    gateway.run_sql(sql);
    gateway.start();
    ben = gateway.token(kBen);
  };
  const std::vector<Case> cases = {
      {"another interaction",
       {},
       [](const Json& pending) {
         // The messageId is right and only the interactionId is wrong, so one wrong id is enough
         // for a mismatch.
         return Json{{"answer", "ORV"},
                     {"interactionId", "0b8f9f3e-7c55-4d6b-9a43-2a1e8c9d0f11"},
                     {"messageId", pending["messageId"]}};
       },
       {{"error", "this question was replaced by a newer one"}, {"code", "question_mismatch"}}},
      {"a message without its interaction",
       {},
       [](const Json& pending) {
         return Json{{"answer", "ORV"}, {"messageId", pending["messageId"]}};
       },
       {{"error", "name the question's interactionId with its messageId"},
        {"code", "question_generation_required"}}},
      {"a newer message sent",
       [&](const std::string& thread, const Json&) {
         ASSERT_TRUE(gateway.send(thread, ben, {{"text", "never mind"}}).done);
       },
       bound,
       {{"error", "a newer message was sent after this question"},
        {"code", "question_superseded"}}},
      {"a day gone by",
       [&](const std::string&, const Json&) {
         // Moves the end of every stored turn back to the year 2000, far past the 24 hours a
         // question may wait.
         restart_with("UPDATE chat_turns SET ended_at = '2000-01-01T00:00:00.000Z'");
       },
       bound,
       {{"error", "expired"}, {"code", "question_expired"}}},
      {"two questions under one call",
       [&](const std::string&, const Json& pending) {
         // Copies the question's row under a new interaction id but with the same call id and
         // status, so two pending questions share one call.
         restart_with(
             "INSERT INTO chat_interactions SELECT 'second', thread_id, turn_id, message_id, "
             "call_id, kind, status, input, answer FROM chat_interactions WHERE interaction_id = "
             "'" +
             pending.value("interactionId", "") + "'");
       },
       plain,
       {{"error", "more than one question waits under this call"}, {"code", "question_ambiguous"}}},
      {"an answered question",
       [&](const std::string& thread, const Json& pending) {
         // A failed ASSERT in here leaves only the lambda, not the test; the checks after it would
         // still run.
         ASSERT_EQ(gateway
                       .call("POST",
                             "/chat/threads/" + thread + "/answers/" + pending.value("callId", ""),
                             ben, {{"answer", "OPS"}})
                       .status,
                   200);
       },
       bound,
       {{"error", "already answered"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto thread = gateway.new_thread(ben);
    ASSERT_TRUE(gateway.send(thread, ben, {{"text", "ask me"}}).done);
    const Json pending = read(thread).body["pendingInteractions"][0];
    // An empty std::function converts to false, so the cases that need no preparation skip this
    // step.
    if (c.before) c.before(thread, pending);
    const std::string path = "/chat/threads/" + thread + "/answers/" + pending.value("callId", "");
    // Asked twice because a refusal must be stable. In the expired case the first attempt finds
    // the question by its age and the second has to give the same answer for a row already marked.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const auto refused = gateway.call("POST", path, ben, c.body(pending));
      EXPECT_EQ(refused.status, 409);
      EXPECT_EQ(refused.body, c.expected);
    }
  }
}

TEST_F(TurnRoutes, gateway_chat_error_scenario_ends_the_turn_failed) {
  const auto thread = gateway.new_thread(ben);
  const auto sent = gateway.send(thread, ben, {{"text", "make it fail"}});
  EXPECT_TRUE(sent.done);
  const auto chunks = sent.chunks();
  EXPECT_NE(first_of(chunks, "error"), nullptr);
  EXPECT_EQ(turn_status(chunks), "failed");
  // A failed turn still closes its stream in the normal way: an error chunk, a final status, a
  // finish chunk and the done mark.
  EXPECT_EQ(chunks.back(), (Json{{"type", "finish"}, {"finishReason", "error"}}));
}

TEST_F(TurnRoutes, gateway_chat_skill_drafts_are_handed_over_without_an_approval) {
  struct Case {
    const char* text;
    // The name of the skill the draft is meant to replace, or nothing for a new skill.
    std::optional<const char*> replaces;
  };
  for (const auto& c : {Case{"Please draft a skill for counts", std::nullopt},
                        Case{"redraft my skill", "merge-changelog"},
                        Case{"update my cycle count skill", "cycle-count-recount"}}) {
    SCOPED_TRACE(c.text);
    // "ask" would hold any other tool call for a decision.
    const auto thread = gateway.new_thread(ben, {{"approvalMode", "ask"}, {"title", "New skill"}});
    const auto chunks = gateway.send(thread, ben, {{"text", c.text}}).chunks();
    EXPECT_EQ(first_of(chunks, "tool-approval-request"), nullptr);
    const Json* input = first_of(chunks, "tool-input-available");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ((*input)["toolName"], "draft_skill");
    EXPECT_TRUE((*input)["input"]["content"].get<std::string>().starts_with("---\nname: "));
    // A draft without a replaces field reads as JSON null, which is what the case without a name
    // expects, so one comparison covers both.
    EXPECT_EQ((*input)["input"].value("replaces", Json()), c.replaces ? Json(*c.replaces) : Json());
    const Json* output = first_of(chunks, "tool-output-available");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ((*output)["output"]["status"], "drafted");
    EXPECT_EQ(turn_status(chunks), "completed");
  }
}

TEST(TurnKeepAlive, gateway_chat_quiet_followed_streams_get_comment_keep_alives) {
  // The slow rate against a keep-alive of 30 ms leaves quiet gaps in which the comment frames can
  // appear.
  ChatGateway slow({.token_rate = 10, .keep_alive = std::chrono::milliseconds(30)});
  const auto token = slow.token(kBen);
  const auto thread = slow.new_thread(token);
  std::promise<std::string> started;
  auto sent = std::async(std::launch::async, [&] {
    bool told = false;
    return slow.send(thread, token, {{"text", "make it fail"}}, [&](const Frame& frame) {
      if (!told && frame.data.find("data-turn-status") != std::string::npos) {
        told = true;
        started.set_value(Json::parse(frame.data)["data"].value("turnId", ""));
      }
      return true;
    });
  });
  const auto followed = slow.follow(thread, started.get_future().get(), token, 0);
  EXPECT_TRUE(followed.done);
  EXPECT_TRUE(std::ranges::any_of(followed.frames, [](const Frame& f) { return f.comment; }));
  // Both readers end up with equal chunks, so the comment frames seen above do not show up as
  // events.
  EXPECT_EQ(followed.chunks(), sent.get().chunks());
}

TEST_F(TurnRoutes, gateway_chat_refuses_malformed_turn_requests) {
  const auto thread = gateway.new_thread(ben);
  struct Case {
    Json body;
    const char* error;
  };
  // Each body breaks one rule, and the exact error text shows which check refused it. The empty
  // body fails on the missing text; the empty text passes that check and fails later for having no
  // parts.
  const Case cases[] = {
      {Json::object(), "text must be a string"},
      {{{"text", ""}}, "a message needs text or an attachment"},
      {{{"text", "hi"}, {"model", "orvia-legacy"}}, "unknown or disabled model"},
      {{{"text", "hi"}, {"skillName", "missing"}}, "unknown skill"},
      {{{"text", "hi"}, {"attachmentIds", {"not-mine"}}}, "unknown attachment"},
  };
  for (const auto& c : cases) {
    const auto refused = gateway.send(thread, ben, c.body);
    EXPECT_EQ(refused.status, 400) << c.body.dump();
    EXPECT_EQ(Json::parse(refused.error)["error"], c.error);
  }
  // No turn is called x, yet the answer is 400 and not 404, because the position is checked before
  // the turn is looked up.
  const auto bad_after =
      gateway.call("GET", "/chat/threads/" + thread + "/turns/x/events?after=-1", ben);
  EXPECT_EQ(bad_after.status, 400);
}

// A send read on a background thread, with the point where its stream showed a given chunk.
class BackgroundSend {
 public:
  // Reads until the `count`th chunk of `type` (and hangs up there when `hang_up`).
  BackgroundSend(const ChatGateway& gateway, const std::string& thread, const std::string& token,
                 Json body, std::string type, int count = 1, bool hang_up = false)
      : reached_future_(reached_.get_future()) {
    // The strings and the body are copied into the lambda, since the constructor's arguments may
    // be gone while the thread still runs. The gateway and this object are used in place, so both
    // must stay where they are until the stream ends.
    stream_ = std::async(std::launch::async, [=, &gateway, this] {
      int seen = 0;
      bool told = false;
      auto stream = gateway.send(thread, token, body, [&](const Frame& frame) {
        // Keep-alive frames have no data and the end mark is not JSON, so both are passed over
        // before parsing.
        if (frame.data.empty() || frame.data == "[DONE]") return true;
        const auto chunk = Json::parse(frame.data);
        const std::string chunk_type = chunk.value("type", "");
        // Taken before the target chunk is tested, so the id is already known when the status
        // chunk is itself the target.
        if (turn_id_.empty() && chunk_type == "data-turn-status") {
          turn_id_ = chunk["data"].value("turnId", "");
        }
        // The counter moves only for chunks of the wanted type: with text-delta and 5, four deltas
        // pass and the fifth one matches. After that the told flag keeps it still.
        if (!told && chunk_type == type && ++seen == count) {
          told = true;
          // Written before the promise is set. Waiting on the future makes these writes visible to
          // the other thread, so the plain members need no lock.
          reached_id_ = frame.id.value_or(0);
          reached_.set_value();
          // Returning false ends the read, which plays a client that hangs up.
          return !hang_up;
        }
        return true;
      });
      // Releases the waiter when the stream ended early, so the test fails at once instead of
      // after the full wait.
      if (!told) reached_.set_value();
      return stream;
    });
  }

  // Waits for the chunk; the turn's id, empty when the stream ended without it.
  std::string reached() {
    // The wait is bounded, so a stuck stream shows up as an empty turn id, which the callers
    // assert against.
    if (reached_future_.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      return "";
    }
    // Event ids start at 1, so 0 means that the wanted chunk never came.
    return reached_id_ == 0 ? "" : turn_id_;
  }
  // Meaningful only after reached() has returned, as the background thread writes the value until
  // then.
  std::int64_t reached_id() const { return reached_id_; }
  // May be called once, because get() empties the future. It blocks until the stream has been read
  // to its end or hung up.
  Stream stream() { return stream_.get(); }

 private:
  std::promise<void> reached_;
  std::future<void> reached_future_;
  std::string turn_id_;
  std::int64_t reached_id_ = 0;
  // Declared last so that it is destroyed first: its destructor waits for the thread, which still
  // uses the members above.
  std::future<Stream> stream_;
};

// Takes the first tool part whatever the tool is, which is enough for messages with a single call.
// The pointer refers into the message passed in.
const Json* tool_part_of(const Json& message) {
  for (const auto& part : message["parts"]) {
    if (part.value("type", "").starts_with("tool-")) return &part;
  }
  return nullptr;
}

TEST(TurnStop, gateway_chat_stop_ends_the_turn_keeps_what_streamed_and_frees_the_thread) {
  ChatGateway slow({.token_rate = 40});
  const auto ben = slow.token(kBen);
  const auto chiara = slow.token(kChiara);
  const auto thread = slow.new_thread(ben);
  // Waits for the fifth text chunk, so there is some text to keep and, at this rate, still some to
  // come when the stop arrives.
  BackgroundSend running(slow, thread, ben, {{"text", "a long answer please"}}, "text-delta", 5);
  const std::string turn = running.reached();
  ASSERT_FALSE(turn.empty());
  const std::string stop_path = "/chat/threads/" + thread + "/turns/" + turn + "/stop";

  const auto stopped = slow.call("POST", stop_path, ben);
  EXPECT_EQ(stopped.status, 200);
  EXPECT_EQ(stopped.body, (Json{{"ok", true}, {"status", "stopped"}}));
  // Saved and free as soon as the stop answers: the next send is accepted.
  const auto detail = slow.call("GET", "/chat/threads/" + thread, ben).body;
  EXPECT_TRUE(detail["liveTurn"].is_null());
  // Starts a second turn before the first stream has been read to its end, so the thread's freedom
  // depends on the stop and not on the reader.
  BackgroundSend next(slow, thread, ben, {{"text", "and now something else"}}, "data-turn-status");
  const std::string next_turn = next.reached();
  EXPECT_FALSE(next_turn.empty());

  const auto stream = running.stream();
  EXPECT_TRUE(stream.done);
  const auto chunks = stream.chunks();
  ASSERT_GE(chunks.size(), 2u);
  // The status is the last chunk but one and finish the last: in a stream of 12 chunks they are at
  // index 10 and 11.
  EXPECT_EQ(chunks[chunks.size() - 2]["data"], (Json{{"turnId", turn}, {"status", "stopped"}}));
  EXPECT_EQ(chunks.back(), (Json{{"type", "finish"}, {"finishReason", "stop"}}));
  // The open text is cut where it stood and gets no end chunk.
  EXPECT_EQ(first_of(chunks, "text-end"), nullptr);
  ASSERT_GE(detail["messages"].size(), 2u);
  // The thread was read right after the stop, before this stream was collected, so equal texts
  // show that all the streamed text was already saved by then.
  EXPECT_EQ(message_text(detail["messages"][1]), streamed_text(chunks));
  EXPECT_EQ(slow.follow(thread, turn, ben, 0).chunks(), chunks);

  // A stop that comes after the end answers the end.
  EXPECT_EQ(slow.call("POST", stop_path, ben).body, (Json{{"ok", true}, {"status", "stopped"}}));
  EXPECT_EQ(slow.call("POST", "/chat/threads/" + thread + "/turns/" + next_turn + "/stop", ben)
                .body["status"],
            "stopped");
  EXPECT_EQ(slow.call("POST", "/chat/threads/" + thread + "/turns/nope/stop", ben).status, 404);
  // A user who does not own the thread gets the same 404 as for a turn that does not exist.
  EXPECT_EQ(slow.call("POST", stop_path, chiara).status, 404);
  next.stream();

  const auto ended = slow.new_thread(ben);
  // This turn fails by itself, so the stop below must report failed and must not turn the result
  // into stopped.
  const auto completed = slow.send(ended, ben, {{"text", "make it fail"}});
  EXPECT_EQ(
      slow.call("POST", "/chat/threads/" + ended + "/turns/" + completed.turn_id + "/stop", ben)
          .body,
      (Json{{"ok", true}, {"status", "failed"}}));
}

TEST(TurnStop, gateway_chat_stop_closes_calls_that_have_no_result) {
  ChatGateway slow({.token_rate = 25});
  const auto ben = slow.token(kBen);
  struct Case {
    const char* name;
    const char* mode;
    const char* text;
    const char* stop_at;
  };
  // One call is stopped while it runs and the other while it waits for a decision, and each is
  // closed in a different way.
  const Case cases[] = {
      {"a running call ends in an error", "all", "lookup the open issues", "tool-input-start"},
      {"an undecided approval is cancelled", "ask", "create it", "tool-approval-request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto thread = slow.new_thread(ben, {{"approvalMode", c.mode}});
    BackgroundSend running(slow, thread, ben, {{"text", c.text}}, c.stop_at);
    const std::string turn = running.reached();
    ASSERT_FALSE(turn.empty());
    EXPECT_EQ(slow.call("POST", "/chat/threads/" + thread + "/turns/" + turn + "/stop", ben)
                  .body["status"],
              "stopped");
    const auto chunks = running.stream().chunks();
    const auto stored = slow.call("GET", "/chat/threads/" + thread, ben).body["messages"][1];
    const Json* tool = tool_part_of(stored);
    ASSERT_NE(tool, nullptr);
    if (std::string_view(c.stop_at) == "tool-input-start") {
      const Json* error = first_of(chunks, "tool-output-error");
      ASSERT_NE(error, nullptr);
      // The same error text is streamed and stored, so a live reader and a later one see the same
      // end.
      EXPECT_EQ((*error)["errorText"], "Stopped before it finished.");
      EXPECT_EQ((*tool)["state"], "output-error");
      EXPECT_EQ((*tool)["errorText"], "Stopped before it finished.");
    } else {
      // The state stays as it was; the added resolution is what tells a cancelled approval from an
      // open one. Deciding it afterwards is refused as expired.
      EXPECT_EQ((*tool)["state"], "approval-requested");
      EXPECT_EQ((*tool)["approval"]["resolution"], "cancelled");
      const auto decided = slow.call(
          "POST", "/chat/threads/" + thread + "/approvals/" + (*tool)["approval"].value("id", ""),
          ben, {{"approved", true}});
      EXPECT_EQ(decided.status, 409);
      EXPECT_EQ(decided.body, (Json{{"error", "this approval is no longer waiting"},
                                    {"code", "approval_expired"}}));
    }
  }
}

TEST_F(TurnRoutes, gateway_chat_a_new_message_settles_what_the_last_answer_left_open) {
  struct Case {
    const char* name;
    const char* text;
    // True approves, false rejects, and no value leaves the approval or question open when the
    // next message comes.
    std::optional<bool> approved;
    const char* state;
  };
  const Case cases[] = {
      {"an approved call runs", "create it", true, "output-available"},
      {"a rejected call is denied", "create it", false, "output-denied"},
      {"an undecided approval expires", "create it", std::nullopt, "approval-requested"},
      {"a pending question is passed over", "ask me which", std::nullopt, "output-error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto thread = gateway.new_thread(ben, {{"approvalMode", "ask"}});
    const auto paused = gateway.send(thread, ben, {{"text", c.text}}).chunks();
    ASSERT_EQ(turn_status(paused), "paused");
    // Null for the case that asks a question, which the checks further down use to tell questions
    // from approvals.
    const Json* request = first_of(paused, "tool-approval-request");
    // Tests whether there is a decision at all, not whether it is a yes.
    if (c.approved) {
      ASSERT_NE(request, nullptr);
      ASSERT_EQ(decide(thread, request->value("approvalId", ""), *c.approved).status, 200);
    }

    const auto next = gateway.send(thread, ben, {{"text", "never mind, thanks"}});
    EXPECT_EQ(next.status, 200);
    EXPECT_TRUE(next.done);
    const auto detail = read(thread).body;
    // Two user messages and two answers: the open call is settled in the old answer, at index 1,
    // and not in the new one.
    ASSERT_EQ(detail["messages"].size(), 4u);
    const Json* tool = tool_part_of(detail["messages"][1]);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ((*tool)["state"], c.state);
    EXPECT_TRUE(detail["pendingInteractions"].empty());
    const std::string call_id = tool->value("toolCallId", "");
    const auto runs = gateway.tool_runs(thread);
    // A call that never ran has no entry and counts as 0. Comparing the optional with true is
    // false for both a rejection and no decision, so only the approved call may have run, and
    // exactly once.
    EXPECT_EQ(runs.contains(call_id) ? runs.at(call_id) : 0, c.approved == true ? 1 : 0);
    if (c.approved == true) {
      EXPECT_EQ((*tool)["output"]["key"], "ORV-142");
    }
    if (request != nullptr && !c.approved) {
      EXPECT_EQ((*tool)["approval"]["resolution"], "expired");
      const auto late = decide(thread, request->value("approvalId", ""), true);
      EXPECT_EQ(late.status, 409);
      EXPECT_EQ(late.body["code"], "approval_expired");
    }
    if (request == nullptr) {
      EXPECT_EQ((*tool)["errorText"], "Not answered: a newer message was sent.");
      const auto late = gateway.call("POST", "/chat/threads/" + thread + "/answers/" + call_id, ben,
                                     {{"answer", "ORV"}});
      EXPECT_EQ(late.status, 409);
      EXPECT_EQ(late.body["code"], "question_superseded");
    }
    // The new message settled the old call one way or another, so there is nothing left to
    // continue.
    EXPECT_EQ(continue_turn(thread).status, 409);
  }
}

TEST(TurnCrash, gateway_chat_a_continuation_killed_after_its_call_ran_continues_without_a_rerun) {
  ChatGateway slow({.token_rate = 20});
  const auto ben = slow.token(kBen);
  const auto thread = slow.new_thread(ben, {{"approvalMode", "ask"}});
  const auto paused = slow.send(thread, ben, {{"text", "create it"}}).chunks();
  const Json* request = first_of(paused, "tool-approval-request");
  ASSERT_NE(request, nullptr);
  const std::string call_id = request->value("toolCallId", "");
  ASSERT_EQ(slow.call("POST",
                      "/chat/threads/" + thread + "/approvals/" + request->value("approvalId", ""),
                      ben, {{"approved", true}})
                .status,
            200);

  // Hangs up at the chunk with the call's output, so the call has run but the continuation has not
  // ended when the crash comes.
  BackgroundSend continuation(slow, thread, ben, {{"continuation", true}}, "tool-output-available",
                              1, true);
  const std::string turn = continuation.reached();
  ASSERT_FALSE(turn.empty());
  const auto seen = continuation.stream();
  const Json first_output = (*first_of(seen.chunks(), "tool-output-available"))["output"];
  slow.crash();
  // The batch holding the call's output never reached the disk.
  slow.run_sql("DELETE FROM chat_turn_events WHERE turn_id = '" + turn + "' AND seq > 3");
  slow.start();
  const auto token = slow.token(kBen);

  const auto stored = slow.call("GET", "/chat/threads/" + thread, token).body["messages"][1];
  // The stored message still shows the approved call without a result, which is the state that
  // lets a continuation start again.
  EXPECT_EQ((*tool_part_of(stored))["state"], "approval-responded");
  const auto resumed = slow.send(thread, token, {{"continuation", true}});
  ASSERT_EQ(resumed.status, 200) << resumed.error;
  const auto more = resumed.chunks();
  const Json* output = first_of(more, "tool-output-available");
  ASSERT_NE(output, nullptr);
  EXPECT_EQ((*output)["toolCallId"], call_id);
  // The output equals the one seen before the crash, and the run count of 1 below shows that it
  // was reused and not produced by a second run.
  EXPECT_EQ((*output)["output"], first_output);
  EXPECT_EQ(turn_status(more), "completed");
  EXPECT_EQ(slow.tool_runs(thread), (std::map<std::string, std::int64_t>{{call_id, 1}}));
  EXPECT_EQ(slow.send(thread, token, {{"continuation", true}}).status, 409);
}

TEST(TurnCrash, gateway_chat_a_client_that_saw_lost_events_still_learns_the_turn_was_interrupted) {
  ChatGateway slow({.token_rate = 100});
  const auto ben = slow.token(kBen);
  const auto thread = slow.new_thread(ben);
  // Hangs up at the twentieth text chunk, so the client has seen an event id of at least 20, while
  // the database will keep only ids up to 5.
  BackgroundSend running(slow, thread, ben, {{"text", "a long answer please"}}, "text-delta", 20,
                         true);
  const std::string turn = running.reached();
  ASSERT_FALSE(turn.empty());
  const std::int64_t last_seen = running.reached_id();
  running.stream();
  slow.crash();
  // Only the first batches reached the disk; the client saw more than that.
  slow.run_sql("DELETE FROM chat_turn_events WHERE turn_id = '" + turn + "' AND seq > 5");
  slow.start();
  const auto token = slow.token(kBen);

  // The client asks for events after one the server no longer has. If the closing events were
  // numbered on from 5, as 6, 7 and 8, a client at 20 or later would never get them.
  const auto followed = slow.follow(thread, turn, token, last_seen);
  EXPECT_TRUE(followed.done);
  EXPECT_EQ(types_of(followed.chunks()),
            (std::vector<std::string>{"error", "data-turn-status", "finish"}));
  EXPECT_EQ(turn_status(followed.chunks()), "interrupted");
  ASSERT_FALSE(followed.ids().empty());
  // The closing events must be numbered past everything the client saw, so the filter on after
  // lets them through.
  EXPECT_GT(followed.ids().front(), last_seen);
  const auto whole = slow.follow(thread, turn, token, 0).ids();
  // Sorted with no equal neighbours means strictly rising. Gaps are allowed here, unlike in the
  // other tests, because the lost events leave a hole.
  EXPECT_TRUE(std::ranges::is_sorted(whole));
  EXPECT_EQ(std::ranges::adjacent_find(whole), whole.end());
}

TEST_F(TurnRoutes, gateway_chat_thread_reads_never_show_a_stored_answer_and_its_live_turn) {
  const auto thread = gateway.new_thread(ben);
  // Shared with the two polling threads, hence atomic.
  std::atomic<bool> done = false;
  std::atomic<int> both = 0;
  std::atomic<int> reads = 0;
  const auto poll = [&] {
    while (!done) {
      const auto detail = read(thread).body;
      ++reads;
      const auto& messages = detail["messages"];
      // The state that must not occur: the answer is already the last message and the turn is
      // still listed as live. A client would then show the same answer twice.
      if (!detail["liveTurn"].is_null() && !messages.empty() &&
          messages.back().value("role", "") == "assistant") {
        ++both;
      }
    }
  };
  // The polling loops end only through the done flag, and a jthread joins when destroyed. An early
  // return before the flag is set would therefore hang, so no fatal assertion stands in between.
  std::jthread first(poll);
  std::jthread second(poll);
  // Each send comes right after the previous [DONE]: the thread is free by then.
  int completed = 0;
  // The loop ends at the first send that does not finish, so a thread that was still busy after a
  // done mark shows up as a count below 40.
  while (completed < 40 && gateway.send(thread, ben, {{"text", "think a little"}}).done) {
    ++completed;
  }
  // Has to come before the joins, which would otherwise wait for loops that never end.
  done = true;
  first.join();
  second.join();
  EXPECT_EQ(completed, 40);
  // A count of zero bad reads proves nothing if the pollers hardly ran, so they must have read the
  // thread more often than there were turns.
  EXPECT_GT(reads.load(), 40);
  EXPECT_EQ(both.load(), 0);
}

}  // namespace
}  // namespace orvia::gateway::chat::testing
