#include <gtest/gtest.h>

#include <string>

#include "chat/testing/chat_gateway.h"

namespace orvia::gateway::chat::testing {
namespace {

class MemoryRoutes : public ::testing::Test {
 protected:
  ChatGateway gateway;
  std::string ben = gateway.token(kBen);
  std::string chiara = gateway.token(kChiara);

  Reply save(const std::string& token, const Json& body) const {
    return gateway.call("POST", "/chat/me/memory", token, body);
  }
  Json rows(const std::string& token) const {
    return gateway.call("GET", "/chat/me/memory", token).body["memory"];
  }
};

TEST_F(MemoryRoutes, gateway_chat_memory_a_key_saves_once_per_person) {
  const auto thread = gateway.new_thread(ben);
  const Json proposal = {{"text", "  Prefers short answers "},
                         {"proposedByModel", true},
                         {"sourceThreadId", thread},
                         {"idempotencyKey", "proposal:m1:abc"}};
  const auto first = save(ben, proposal);
  ASSERT_EQ(first.status, 201);
  EXPECT_EQ(first.body["memory"]["text"], "Prefers short answers");
  EXPECT_EQ(first.body["memory"]["sourceThreadId"], thread);
  EXPECT_EQ(first.body["memory"]["proposedByModel"], true);

  const auto again = save(ben, proposal);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["memory"], first.body["memory"]);
  EXPECT_EQ(rows(ben).size(), 1u);

  Json changed = proposal;
  changed["text"] = "Prefers long answers";
  const auto conflict = save(ben, changed);
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(conflict.body["code"], "idempotency_conflict");

  // Another person's key space is their own.
  Json theirs = proposal;
  theirs.erase("sourceThreadId");
  EXPECT_EQ(save(chiara, theirs).status, 201);
  // Without a key every save is a new row.
  EXPECT_EQ(save(ben, {{"text", "Works in Lisbon"}}).status, 201);
  EXPECT_EQ(save(ben, {{"text", "Works in Lisbon"}}).status, 201);
  EXPECT_EQ(rows(ben).size(), 3u);
  EXPECT_EQ(rows(chiara).size(), 1u);
  EXPECT_EQ(gateway.call("GET", "/chat/me/memory", ben).body["limits"],
            (Json{{"maxRows", 50}, {"maxChars", 500}}));
}

TEST_F(MemoryRoutes, gateway_chat_memory_refuses_what_it_cannot_keep) {
  const auto others = gateway.new_thread(chiara);
  for (const auto& [name, body] : std::vector<std::pair<std::string, Json>>{
           {"blank text", {{"text", "   "}}},
           {"text over 500 characters", {{"text", std::string(501, 'x')}}},
           {"a text that is not a string", {{"text", 5}}},
           {"another person's thread", {{"text", "x"}, {"sourceThreadId", others}}},
           {"a key with spaces", {{"text", "x"}, {"idempotencyKey", "a b"}}},
           {"a proposedByModel that is not a boolean", {{"text", "x"}, {"proposedByModel", "yes"}}},
       }) {
    SCOPED_TRACE(name);
    EXPECT_EQ(save(ben, body).status, 400);
  }
  EXPECT_EQ(save(ben, {{"text", std::string(500, 'x')}}).status, 201);
  for (int i = 1; i < 50; ++i)
    ASSERT_EQ(save(ben, {{"text", "note " + std::to_string(i)}}).status, 201);
  const auto full = save(ben, {{"text", "one too many"}});
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(full.body["code"], "memory_full");
  EXPECT_EQ(rows(ben).size(), 50u);
}

}  // namespace
}  // namespace orvia::gateway::chat::testing
