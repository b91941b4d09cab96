/*
 * Runs the completion route against a real gateway over HTTP and checks its text replies,
 * schema-shaped answers, refusals and the off switch. The whole suite shares one gateway and one
 * signed-in member, so a test that changes either must leave both usable for the next. The helpers
 * post a request as that member, and one of them also expects success and parses the reply.
 */
#include <gtest/gtest.h>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

class LlmRoute : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Test control has to be on, as the last test uses the /__test routes.
    gateway_ = new RunningGateway({.test_control = true});
    member_ = gateway_->sign_in(kMemberOid);
  }
  static void TearDownTestSuite() { delete gateway_; }

  // Returns the raw result, which is empty when the connection fails, so callers test it before
  // reading the status.
  static httplib::Result complete(const json& body) {
    auto headers = bearer(member_);
    headers.emplace("X-Orvia-App", "team-pulse");
    return gateway_->client().Post("/api/llm/messages", headers, body.dump(), "application/json");
  }
  static json completed(const json& body) {
    const auto answer = complete(body);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns json.
    EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    return json_of(answer);
  }
  static json ask(const std::string& text) {
    return json::array({{{"role", "user"}, {"content", text}}});
  }

  static inline RunningGateway* gateway_ = nullptr;
  static inline std::string member_;
};

TEST_F(LlmRoute, TextAnswersFollowFromTheRequestWithUsageCounts) {
  // The last user message has repeated spaces and a line break, which the reply must show as
  // single spaces. The earlier messages must count as input without appearing in the reply.
  const json request = {{"system", "Be brief."},
                        {"messages",
                         {{{"role", "user"}, {"content", "Hello there"}},
                          {{"role", "assistant"}, {"content", "Hi"}},
                          {{"role", "user"}, {"content", "Summarise   my\nweek please"}}}}};
  const auto answer = completed(request);
  EXPECT_EQ(answer["content"], "Local model reply (orvia-auto): Summarise my week please");
  EXPECT_EQ(answer["model"], "orvia-auto");
  // One token per word: 2 (system) + 2 + 1 + 4 in; the reply's 8 words out.
  EXPECT_EQ(answer["usage"], (json{{"inputTokens", 9}, {"outputTokens", 8}}));
  // Sending the same request again must give an identical answer, usage included.
  EXPECT_EQ(completed(request), answer);

  auto limited = request;
  limited["maxTokens"] = 3;
  limited["model"] = "orvia-fast";
  const auto short_answer = completed(limited);
  EXPECT_EQ(short_answer["content"], "Local model reply");
  EXPECT_EQ(short_answer["model"], "orvia-fast");
  EXPECT_EQ(short_answer["usage"]["outputTokens"], 3);
}

TEST_F(LlmRoute, JsonSchemaAnswersAreParsedObjectsThatFitTheSchema) {
  // Each property exercises one rule: a length cut, an item maximum below the default of 3, a
  // minimum above it, a boolean, an enum, and a type list that starts with "null".
  const json schema = {
      {"type", "object"},
      {"properties",
       {{"title", {{"type", "string"}, {"maxLength", 12}}},
        {"items", {{"type", "array"}, {"items", {{"type", "string"}}}, {"maxItems", 2}}},
        {"steps", {{"type", "array"}, {"items", {{"type", "integer"}}}, {"minItems", 4}}},
        {"done", {{"type", "boolean"}}},
        {"level", {{"enum", {"low", "high"}}}},
        {"owner",
         {{"type", {"null", "object"}}, {"properties", {{"name", {{"type", "string"}}}}}}}}},
      {"required", {"title"}}};
  const auto answer =
      completed({{"messages", ask("Draft a checklist for this goal.\n  Launch the   beta ")},
                 {"jsonSchema", schema}});
  // The topic is the prompt's last line with its spaces collapsed, "Launch the beta". Its first 12
  // bytes are "Launch the b", its 3 words start the steps at 3, and owner.name has no number
  // because it is not an array item.
  EXPECT_EQ(answer["content"], (json{{"title", "Launch the b"},
                                     {"items", {"Launch the beta 1", "Launch the beta 2"}},
                                     {"steps", {3, 4, 5, 6}},
                                     {"done", true},
                                     {"level", "low"},
                                     {"owner", {{"name", "Launch the beta"}}}}));
  EXPECT_GT(answer["usage"]["outputTokens"].get<int>(), 0);

  // A schema asking for millions of values gets a bounded answer, not a stalled gateway.
  json greedy = {{"type", "string"}};
  // Twelve nested arrays go past the depth limit of 8, and each asks for far more than the 100
  // items allowed, so depth, item cap and value budget all come into play.
  for (int level = 0; level < 12; ++level) {
    greedy = {{"type", "array"}, {"items", greedy}, {"minItems", 1000000}};
  }
  const auto bounded = completed({{"messages", ask("x")}, {"jsonSchema", greedy}})["content"];
  ASSERT_TRUE(bounded.is_array());
  // At most 2000 values are built, nearly all of them null at about 5 bytes with the comma, so the
  // real size is near 10 KB and the bound leaves ample room.
  EXPECT_LE(bounded.dump().size(), 64u * 1024);
}

TEST_F(LlmRoute, RequestsOutsideTheContractAre400) {
  // Returns an empty string when there is no answer, which the loop below then reports as a
  // failure.
  const auto error_of = [](const json& body) {
    const auto answer = complete(body);
    EXPECT_TRUE(answer && answer->status == 400) << body.dump();
    return answer ? json_of(answer)["error"].get<std::string>() : "";
  };
  EXPECT_EQ(error_of({{"model", "gpt-9"}, {"messages", ask("hi")}}),
            "model \"gpt-9\" is not on this gateway's allow-list (orvia-auto, orvia-fast, "
            "orvia-deep)");
  // The first four cases have missing, empty or malformed messages. The others carry valid
  // messages, so the one bad field must be what causes the refusal.
  for (const json& body : {json::object(), json{{"messages", json::array()}},
                           json{{"messages", {{{"role", "system"}, {"content", "x"}}}}},
                           json{{"messages", {{{"role", "user"}, {"content", 1}}}}},
                           json{{"messages", ask("hi")}, {"model", 7}},
                           json{{"messages", ask("hi")}, {"system", false}},
                           json{{"messages", ask("hi")}, {"maxTokens", 0}},
                           json{{"messages", ask("hi")}, {"maxTokens", 1.5}},
                           json{{"messages", ask("hi")}, {"jsonSchema", "object"}}}) {
    EXPECT_FALSE(error_of(body).empty()) << body.dump();
  }
  // Posts without a bearer header, so the route's signed-in requirement answers 401 although the
  // body is valid.
  EXPECT_EQ(gateway_->client()
                .Post("/api/llm/messages", json{{"messages", ask("hi")}}.dump(), "application/json")
                ->status,
            401);
}

TEST_F(LlmRoute, TestControlSwitchesTheModelOffUntilTurnedBackOrReset) {
  auto http = gateway_->client();
  const auto set = [&](const std::string& body) {
    return http.Put("/__test/llm", body, "application/json")->status;
  };
  const json request = {{"messages", ask("hi")}};
  ASSERT_EQ(set(R"({"available":false})"), 200);
  const auto off = complete(request);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->status, 503);
  EXPECT_EQ(json_of(off)["error"], "llm unavailable");
  ASSERT_EQ(set(R"({"available":true})"), 200);
  EXPECT_EQ(complete(request)->status, 200);

  // Switches the model off again so that the success after the reset shows the reset itself turned
  // it back on.
  ASSERT_EQ(set(R"({"available":false})"), 200);
  ASSERT_EQ(http.Post("/__test/reset", "{}", "application/json")->status, 200);
  // Stores the token from a new sign-in after the reset in the shared member_, so that the next
  // call and any later test use it.
  member_ = gateway_->sign_in(kMemberOid);
  EXPECT_EQ(complete(request)->status, 200);
  // A string is not a boolean, so the control refuses it.
  EXPECT_EQ(set(R"({"available":"no"})"), 400);
}

}  // namespace
}  // namespace orvia::gateway::testing
