/*
 * Drives the memory routes through a test gateway and checks status codes, JSON bodies and the
 * rows left behind. A person's own notes sit under /chat/me/memory and an agent's under
 * /chat/agents/{id}/memory; the agent fixture extends the personal one, so one test can write to
 * both and show that they stay apart. Within a test the order of calls matters, since later counts
 * include the rows that earlier saves left.
 */
#include <gtest/gtest.h>

#include <string>

#include "chat/testing/chat_gateway.h"

namespace orvia::gateway::chat::testing {
namespace {

class MemoryRoutes : public ::testing::Test {
 protected:
  // Must stay above the tokens: members are initialised in declaration order, and both token
  // initialisers call the gateway.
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

// Saves the same key three times: a new row gives 201, an exact repeat gives 200 with the first
// row, and the same key with another text gives 409.
TEST_F(MemoryRoutes, gateway_chat_memory_a_key_saves_once_per_person) {
  const auto thread = gateway.new_thread(ben);
  // The spaces around the text are deliberate: the saved row has to come back trimmed, as "Prefers
  // short answers".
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
  // The thread is Ben's, and naming another person's thread is refused with 400, so the field has
  // to go before Chiara can reuse the key.
  theirs.erase("sourceThreadId");
  EXPECT_EQ(save(chiara, theirs).status, 201);
  // Without a key every save is a new row.
  EXPECT_EQ(save(ben, {{"text", "Works in Lisbon"}}).status, 201);
  EXPECT_EQ(save(ben, {{"text", "Works in Lisbon"}}).status, 201);
  // Ben's three rows are the keyed proposal and the two equal texts without a key; the repeat and
  // the conflict added nothing.
  EXPECT_EQ(rows(ben).size(), 3u);
  EXPECT_EQ(rows(chiara).size(), 1u);
  EXPECT_EQ(gateway.call("GET", "/chat/me/memory", ben).body["limits"],
            (Json{{"maxRows", 50}, {"maxChars", 500}}));
}

// The refused bodies must leave no row behind, because the second half counts on room for exactly
// fifty saves.
TEST_F(MemoryRoutes, gateway_chat_memory_refuses_what_it_cannot_keep) {
  // A real thread of Chiara's, so that its case fails on ownership and not on an unknown id.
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
  // The longest text that fits, one character below the refused 501. It is also the first of the
  // fifty rows.
  EXPECT_EQ(save(ben, {{"text", std::string(500, 'x')}}).status, 201);
  // Starts at 1 because the 500-character row already counts: 1 + 49 = 50. ASSERT stops at the
  // first failed save, since the checks below need a full memory.
  for (int i = 1; i < 50; ++i)
    ASSERT_EQ(save(ben, {{"text", "note " + std::to_string(i)}}).status, 201);
  const auto full = save(ben, {{"text", "one too many"}});
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(full.body["code"], "memory_full");
  EXPECT_EQ(rows(ben).size(), 50u);
}

class AgentMemoryRoutes : public MemoryRoutes {
 protected:
  // Fields given by the caller are merged over the default body, so {"visibility": "company"}
  // still keeps the name. The status is checked with EXPECT because gtest's ASSERT macros work
  // only in functions that return void.
  std::string agent_of(const std::string& token, const Json& fields = Json::object()) const {
    Json body = {{"name", "Release desk"}};
    body.update(fields);
    const auto created = gateway.call("POST", "/chat/agents", token, body);
    EXPECT_EQ(created.status, 201);
    return created.body["agent"].value("id", "");
  }
  // `rest` is appended as it stands, so a note's path needs its own leading slash: path("a", "/n")
  // gives "/chat/agents/a/memory/n".
  std::string path(const std::string& agent, const std::string& rest = "") const {
    return "/chat/agents/" + agent + "/memory" + rest;
  }
};

TEST_F(AgentMemoryRoutes, gateway_chat_agent_memory_is_kept_changed_and_removed_by_its_owner) {
  const std::string agent = agent_of(ben);
  const auto thread = gateway.new_thread(ben);
  const Json proposal = {{"text", " Releases go out on Tuesdays "},
                         {"proposedByModel", true},
                         {"sourceThreadId", thread},
                         {"idempotencyKey", "proposal:m1:abc"}};
  const auto saved = gateway.call("POST", path(agent), ben, proposal);
  ASSERT_EQ(saved.status, 201);
  // Kept as the reference that the repeat, the list and the creation time after the change are
  // compared with.
  const Json row = saved.body["memory"];
  EXPECT_EQ(row["text"], "Releases go out on Tuesdays");
  EXPECT_EQ(row["sourceThreadId"], thread);
  EXPECT_EQ(row["createdByName"], "Ben Okafor");
  // The same key saves once per agent, and the agent's notes are not the person's own.
  EXPECT_EQ(gateway.call("POST", path(agent), ben, proposal).body["memory"], row);
  // The agent already holds this key, yet Ben's own memory takes it as a new row: keys are
  // separate for each scope.
  EXPECT_EQ(save(ben, proposal).status, 201);
  EXPECT_EQ(rows(ben).size(), 1u);
  const auto listed = gateway.call("GET", path(agent), ben);
  // Comparing the whole array also proves that neither the repeated save nor Ben's personal one
  // added a row to the agent.
  EXPECT_EQ(listed.body["memory"], Json::array({row}));
  EXPECT_EQ(listed.body["limits"], (Json{{"maxRows", 50}, {"maxChars", 500}}));

  const std::string id = row["id"];
  const auto changed =
      gateway.call("PATCH", path(agent, "/" + id), ben, {{"text", " Tuesdays and Thursdays "}});
  ASSERT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body["memory"]["text"], "Tuesdays and Thursdays");
  EXPECT_EQ(changed.body["memory"]["createdAt"], row["createdAt"]);
  // A blank text is refused with 400 and must not touch the row, which the read after it confirms.
  EXPECT_EQ(gateway.call("PATCH", path(agent, "/" + id), ben, {{"text", "  "}}).status, 400);
  EXPECT_EQ(gateway.call("GET", path(agent), ben).body["memory"][0]["text"],
            "Tuesdays and Thursdays");

  EXPECT_EQ(gateway.call("DELETE", path(agent, "/" + id), ben).status, 204);
  // Once the row is gone, a second delete and a late change both answer 404.
  EXPECT_EQ(gateway.call("DELETE", path(agent, "/" + id), ben).status, 404);
  EXPECT_EQ(gateway.call("PATCH", path(agent, "/" + id), ben, {{"text", "x"}}).status, 404);
  EXPECT_EQ(gateway.call("GET", path(agent), ben).body["memory"], Json::array());
}

// Each refusal is a 404, not a 403, so the answer does not tell the caller that the agent or note
// exists.
TEST_F(AgentMemoryRoutes, gateway_chat_agent_memory_does_not_exist_for_anyone_but_the_owner) {
  const std::string own = agent_of(ben);
  const std::string id = gateway.call("POST", path(own), ben, {{"text", "Ask Ada before a freeze"}})
                             .body["memory"]["id"];
  const std::string company = agent_of(ben, {{"visibility", "company"}, {"status", "published"}});
  // Created and then deleted through the agent route, so that its memory has to answer 404 even to
  // its owner.
  const std::string archived = agent_of(ben);
  ASSERT_EQ(gateway.call("DELETE", "/chat/agents/" + archived, ben).status, 204);
  // Chiara owns this agent, so in the last case the agent lookup succeeds and the 404 can come
  // only from the note, which belongs to Ben's agent.
  const std::string chiaras = agent_of(chiara);
  // Chiara may use the company agent, but its memory is for its members.
  EXPECT_EQ(gateway.call("GET", "/chat/agents/" + company, chiara).body["role"], "user");
  EXPECT_EQ(gateway.call("GET", "/chat/agents/" + company, ben).body["role"], "owner");
  struct Case {
    std::string name;
    std::string token;
    std::string agent;
    std::string memory;  // a memory id of another agent, or ""
  };
  for (const auto& c : std::vector<Case>{
           {"another person's agent", chiara, own, ""},
           {"a company agent one only uses", chiara, company, ""},
           {"an archived agent", ben, archived, ""},
           {"an unknown agent", ben, "00000000-0000-4000-8000-000000000000", ""},
           {"a note of another agent", chiara, chiaras, id},
       }) {
    SCOPED_TRACE(c.name);
    // The last case skips listing and saving, because Chiara may do both on her own agent.
    if (c.memory.empty()) {
      EXPECT_EQ(gateway.call("GET", path(c.agent), c.token).status, 404);
      EXPECT_EQ(gateway.call("POST", path(c.agent), c.token, {{"text", "x"}}).status, 404);
    }
    // Cases without a note of their own use Ben's real note id, so the 404 in the first case
    // cannot be blamed on a made-up id.
    const std::string note = c.memory.empty() ? id : c.memory;
    EXPECT_EQ(gateway.call("PATCH", path(c.agent, "/" + note), c.token, {{"text", "x"}}).status,
              404);
    EXPECT_EQ(gateway.call("DELETE", path(c.agent, "/" + note), c.token).status, 404);
  }
  // None of the refused changes and deletes reached the note.
  EXPECT_EQ(gateway.call("GET", path(own), ben).body["memory"][0]["text"],
            "Ask Ada before a freeze");
}

TEST_F(AgentMemoryRoutes, gateway_chat_agent_memory_keeps_fifty_notes_of_at_most_500_characters) {
  const std::string agent = agent_of(ben);
  EXPECT_EQ(gateway.call("POST", path(agent), ben, {{"text", std::string(501, 'x')}}).status, 400);
  // Starts at 0, since the refused 501-character note took up no place: these fifty saves fill the
  // memory, and the next one gets 409.
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(
        gateway.call("POST", path(agent), ben, {{"text", "note " + std::to_string(i)}}).status,
        201);
  }
  const auto full = gateway.call("POST", path(agent), ben, {{"text", "one too many"}});
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(full.body["code"], "memory_full");
  // The person's own memory has its own fifty.
  EXPECT_EQ(save(ben, {{"text", "mine"}}).status, 201);
}

}  // namespace
}  // namespace orvia::gateway::chat::testing
