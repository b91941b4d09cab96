/*
 * Tests the thread, attachment, model and tool permission routes against a running test gateway,
 * and what a restart does to turns. JSON calls go through gateway.call; uploads and oversized
 * bodies use a raw HTTP client, as they need their own headers, types and bytes. Most tests act as
 * Ben, with Chiara as the second user who must not see his things. The restart test also writes to
 * the database file directly, while the gateway is stopped.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "chat/testing/chat_gateway.h"

namespace orvia::gateway::chat::testing {
namespace {

class ThreadRoutes : public ::testing::Test {
 protected:
  // Initialised before the tokens below, which are asked from it.
  ChatGateway gateway;
  std::string ben = gateway.token(kBen);
  std::string chiara = gateway.token(kChiara);
};

TEST_F(ThreadRoutes, gateway_chat_threads_are_created_listed_filtered_and_renamed) {
  const auto plain = gateway.new_thread(ben, {{"approvalMode", "reads"}});
  // Has an agent, so the excludeWorkspaceAgents filter must drop it and leave only `plain`.
  const auto agent_chat = gateway.new_thread(ben, {{"agentId", "agent-1"}, {"purpose", "build"}});
  gateway.new_thread(chiara);

  const auto all = gateway.call("GET", "/chat/threads", ben).body["threads"];
  ASSERT_EQ(all.size(), 2u);
  const auto mine = gateway.call("GET", "/chat/threads?excludeWorkspaceAgents=1", ben);
  ASSERT_EQ(mine.body["threads"].size(), 1u);
  const auto& thread = mine.body["threads"][0];
  EXPECT_EQ(thread["id"], plain);
  EXPECT_EQ(thread["approvalMode"], "reads");
  EXPECT_TRUE(thread["agentId"].is_null());
  // A thread without a title lacks the key altogether, while a missing agent is sent as null.
  EXPECT_FALSE(thread.contains("title"));
  EXPECT_TRUE(thread.contains("createdAt"));

  // Tabs, line breaks and runs of spaces have to shrink to one space, and the ends are trimmed.
  const auto renamed = gateway.call("PATCH", "/chat/threads/" + plain, ben,
                                    {{"title", "  Quarterly\t plan \n " + std::string(90, 'x')}});
  ASSERT_EQ(renamed.status, 200);
  const std::string title = renamed.body["thread"]["title"];
  // "Quarterly plan " has 15 characters, so 65 of the 90 x's fit into a title of 80.
  EXPECT_EQ(title, "Quarterly plan " + std::string(65, 'x'));
  // An explicit null detaches the agent. The purpose stays, as the update does not write that
  // column.
  const auto moved =
      gateway.call("PATCH", "/chat/threads/" + agent_chat, ben, {{"agentId", nullptr}});
  EXPECT_TRUE(moved.body["thread"]["agentId"].is_null());
  EXPECT_EQ(moved.body["thread"]["purpose"], "build");

  struct Case {
    const char* method;
    std::string path;
    Json body;
  };
  // One case each for an unknown mode, an unknown purpose, a title that is blank after normalising
  // and a mode that is not a string.
  const Case refused[] = {
      {"POST", "/chat/threads", {{"approvalMode", "sometimes"}}},
      {"POST", "/chat/threads", {{"purpose", "other"}}},
      {"PATCH", "/chat/threads/" + plain, {{"title", " \t "}}},
      {"PATCH", "/chat/threads/" + plain, {{"approvalMode", 3}}},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(gateway.call(c.method, c.path, ben, c.body).status, 400) << c.body.dump();
  }
}

// Builds a thread, a turn, an open approval and an attachment as Ben, then tries to reach them as
// Chiara.
TEST_F(ThreadRoutes, gateway_chat_another_users_things_answer_404) {
  const auto thread = gateway.new_thread(ben);
  const auto sent = gateway.send(thread, ben, {{"text", "please create an issue"}});
  std::string approval;
  // The approval id is made up by the gateway, so it has to be picked out of the streamed chunks.
  for (const auto& chunk : sent.chunks()) {
    if (chunk.value("type", "") == "tool-approval-request")
      approval = chunk.value("approvalId", "");
  }
  // With an empty id the approval path below would match nothing and give a 404 that proves
  // nothing about ownership.
  ASSERT_FALSE(approval.empty());
  httplib::Headers upload_headers = {{"Authorization", "Bearer " + ben}};
  auto http = gateway.client();
  const auto uploaded =
      http.Post("/chat/attachments", upload_headers, std::string("notes"), "text/plain");
  // The client's result is empty when no response arrived, so it is checked before it is
  // dereferenced.
  ASSERT_TRUE(uploaded);
  const std::string attachment = Json::parse(uploaded->body)["attachment"]["id"];
  const std::string base = "/chat/threads/" + thread;

  struct Case {
    const char* method;
    std::string path;
    Json body;
  };
  // The thread, turn, approval and attachment ids are real ones of Ben's, so the 404s show the
  // ownership check at work and not a wrong id.
  const Case cases[] = {
      {"GET", base, nullptr},
      {"PATCH", base, {{"title", "mine now"}}},
      {"POST", base + "/messages", {{"text", "hi"}}},
      {"POST", base + "/messages", {{"continuation", true}}},
      {"GET", base + "/turns/" + sent.turn_id + "/events", nullptr},
      {"POST", base + "/turns/" + sent.turn_id + "/stop", nullptr},
      {"POST", base + "/approvals/" + approval, {{"approved", true}}},
      {"POST", base + "/answers/call-1", {{"answer", "x"}}},
      {"GET", "/chat/attachments/" + attachment, nullptr},
  };
  for (const auto& c : cases) {
    const auto reply = gateway.call(c.method, c.path, chiara, c.body);
    EXPECT_EQ(reply.status, 404) << c.method << " " << c.path;
  }
  // The owner's view is untouched by the refused calls.
  const auto detail = gateway.call("GET", base, ben).body;
  // The title is still Ben's first message and not "mine now", and the two messages are his and
  // the reply, without Chiara's "hi".
  EXPECT_EQ(detail["thread"]["title"], "please create an issue");
  EXPECT_EQ(detail["messages"].size(), 2u);
  // Ben can still answer the approval, so Chiara's attempt did not use it up.
  EXPECT_EQ(gateway.call("POST", base + "/approvals/" + approval, ben, {{"approved", true}}).status,
            200);
}

TEST_F(ThreadRoutes, gateway_chat_attachments_are_owner_only_downloads) {
  auto http = gateway.client();
  // Decodes to a parent path followed by a name with a two-byte ü and a double quote. The path
  // goes; the ü and the quote stay in the stored name.
  httplib::Headers headers = {{"Authorization", "Bearer " + ben},
                              {"X-Attachment-Filename", "..%2Fq%C3%BCarter%22ly.csv"}};
  const auto uploaded =
      http.Post("/chat/attachments", headers, std::string("a,b\n1,2\n"), "text/csv");
  ASSERT_TRUE(uploaded);
  ASSERT_EQ(uploaded->status, 201);
  const auto attachment = Json::parse(uploaded->body)["attachment"];
  EXPECT_EQ(attachment["mediaType"], "text/csv");
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // \xBC escape.
  EXPECT_EQ(attachment["filename"],
            "q\xC3\xBC"
            "arter\"ly.csv");

  // Read with the raw client to see the headers. In the plain fallback name, q__arter_ly.csv, the
  // ü turns into two underscores, one for each byte, and the quote into one.
  const auto read = http.Get("/chat/attachments/" + attachment.value("id", ""),
                             httplib::Headers{{"Authorization", "Bearer " + ben}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 200);
  EXPECT_EQ(read->body, "a,b\n1,2\n");
  EXPECT_EQ(read->get_header_value("X-Content-Type-Options"), "nosniff");
  // The client library percent-decodes header values it receives, so filename* reads decoded.
  EXPECT_EQ(read->get_header_value("Content-Disposition"),
            "attachment; filename=\"q__arter_ly.csv\"; filename*=UTF-8''q\xC3\xBC"
            "arter\"ly.csv");

  const auto thread = gateway.new_thread(ben);
  const auto sent =
      gateway.send(thread, ben, {{"text", "see file"}, {"attachmentIds", {attachment["id"]}}});
  ASSERT_EQ(sent.status, 200);
  const auto user = gateway.call("GET", "/chat/threads/" + thread, ben).body["messages"][0];
  // The file part comes after the text part and carries the download URL, not the content.
  EXPECT_EQ(user["parts"][1], (Json{{"type", "file"},
                                    {"url", "/chat/attachments/" + attachment.value("id", "")},
                                    {"mediaType", "text/csv"},
                                    {"filename", attachment["filename"]}}));

  // The first pair fails on its type; the second has an accepted type but an empty body. Both get
  // 400.
  for (const auto& [type, body] : {std::pair{"application/x-msdownload", std::string("MZ")},
                                   std::pair{"text/plain", std::string()}}) {
    const auto refused = http.Post(
        "/chat/attachments", httplib::Headers{{"Authorization", "Bearer " + ben}}, body, type);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400) << type;
  }
}

// The composer's copy of the rule runs the same file: what it offers, this route must take.
TEST_F(ThreadRoutes, gateway_chat_attachments_take_exactly_the_types_and_size_the_composer_offers) {
  // Located from this source file, not the working directory: three levels up from
  // gateway/chat/routes is the folder that holds tests/cases.
  std::ifstream file(std::filesystem::path(__FILE__).parent_path() /
                     "../../../tests/cases/attachment-types.json");
  ASSERT_TRUE(file);
  const Json shared = Json::parse(file);
  auto http = gateway.client();
  const httplib::Headers headers = {{"Authorization", "Bearer " + ben}};
  for (const auto& [list, status] : {std::pair{"accepted", 201}, std::pair{"refused", 400}}) {
    // An empty list would let the loop below pass without checking a single type.
    ASSERT_FALSE(shared.at(list).empty());
    for (const std::string type : shared.at(list)) {
      const auto reply = http.Post("/chat/attachments", headers, std::string("x"), type);
      ASSERT_TRUE(reply) << type;
      EXPECT_EQ(reply->status, status) << type;
    }
  }
  const std::size_t limit = shared.at("maxBytes");
  // Exactly the limit is accepted and one byte more is not. The refusal is 413 from the route's
  // body limit, unlike the 400 for a bad type.
  for (const auto& [bytes, status] : {std::pair{limit, 201}, std::pair{limit + 1, 413}}) {
    const auto reply =
        http.Post("/chat/attachments", headers, std::string(bytes, 'a'), "text/plain");
    ASSERT_TRUE(reply) << bytes;
    EXPECT_EQ(reply->status, status) << bytes;
  }
}

// Shows that the larger limit belongs to the upload route alone: 2 MiB passes there and is refused
// for a new thread.
TEST_F(ThreadRoutes, gateway_chat_attachments_take_up_to_10_mib_other_routes_1_mib) {
  auto http = gateway.client();
  const httplib::Headers headers = {{"Authorization", "Bearer " + ben}};
  const std::size_t mib = 1024 * 1024;
  const auto post = [&](const std::string& path, std::size_t bytes, const char* type) {
    return http.Post(path, headers, std::string(bytes, 'a'), type);
  };
  struct Case {
    const char* path;
    std::size_t bytes;
    const char* type;
    int status;
  };
  // The bodies sent to /chat/threads are runs of "a", which is not JSON. Expecting 413 and not 400
  // means that the size is checked before the body is parsed.
  const Case cases[] = {
      {"/chat/attachments", 2 * mib, "text/plain", 201},
      {"/chat/attachments", 10 * mib, "text/plain", 201},
      {"/chat/attachments", 10 * mib + 1, "text/plain", 413},
      {"/chat/threads", 2 * mib, "application/json", 413},
      {"/chat/threads", mib + 1, "application/json", 413},
  };
  for (const auto& c : cases) {
    const auto reply = post(c.path, c.bytes, c.type);
    // The refusal has to arrive as a proper response and not as a dropped connection.
    ASSERT_TRUE(reply) << c.path << " " << c.bytes;
    EXPECT_EQ(reply->status, c.status) << c.path << " " << c.bytes;
    if (c.status == 413) {
      EXPECT_EQ(Json::parse(reply->body), (Json{{"error", "request body too large"}}));
    }
  }
}

// Sets three tool settings, then one connector rule, and checks which settings the rule clears.
TEST_F(ThreadRoutes, gateway_chat_models_and_tool_settings) {
  const auto models = gateway.call("GET", "/chat/models", ben).body;
  EXPECT_EQ(models["default"], "orvia-auto");
  EXPECT_EQ(models["models"][0]["id"], "orvia-auto");

  // Allowing this tool comes back with an expiry time, while the deny below has none.
  const auto slack =
      gateway.call("PUT", "/chat/tool-permissions/slack_post_message", ben, {{"effect", "allow"}});
  EXPECT_TRUE(slack.body["toolPermission"]["expiresAt"].is_string());
  const auto jira =
      gateway.call("PUT", "/chat/tool-permissions/jira_create_issue", ben, {{"effect", "deny"}});
  EXPECT_TRUE(jira.body["toolPermission"]["expiresAt"].is_null());
  gateway.call("PUT", "/chat/tool-permissions/jira_search_issues", ben, {{"effect", "ask"}});
  // The rule covers the connector's write tools, so it clears the setting of jira_create_issue and
  // leaves that of jira_search_issues, which is not among them.
  const auto rule =
      gateway.call("PUT", "/chat/tool-connector-rules/atlassian/write", ben, {{"effect", "allow"}});
  EXPECT_EQ(rule.body["clearedToolSettings"], (Json::array({"jira_create_issue"})));
  const auto left = gateway.call("GET", "/chat/tool-permissions", ben).body["toolPermissions"];
  // The Jira search and Slack settings remain.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]["toolName"], "jira_search_issues");
  // An unknown tool is a 404, whereas an unknown capability in a connector rule, below, is a 400.
  EXPECT_EQ(gateway.call("PUT", "/chat/tool-permissions/nope", ben, {{"effect", "allow"}}).status,
            404);
  EXPECT_EQ(
      gateway.call("PUT", "/chat/tool-connector-rules/atlassian/some", ben, {{"effect", "allow"}})
          .status,
      400);
}

// Uses no fixture, because a token and thread are needed on both sides of a stop and start that
// the test controls itself.
TEST(ChatRestart, gateway_chat_turns_survive_a_restart_and_a_crashed_turn_ends_interrupted) {
  ChatGateway gateway;
  const auto ben = gateway.token(kBen);
  const auto thread = gateway.new_thread(ben);
  const auto sent = gateway.send(thread, ben, {{"text", "think about it"}});
  ASSERT_TRUE(sent.done);
  // Taken before the stop, to compare the stored messages with after the restart.
  const auto before = gateway.call("GET", "/chat/threads/" + thread, ben).body;

  // Stopped first, so that the direct insert below does not compete with a running gateway for the
  // database file.
  gateway.stop();
  {
    // A turn the previous process left running, with two events written.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(gateway.db_path().c_str(), &db), SQLITE_OK);
    // Events 1 to 3 start a message, open a text part and write "Half". Nothing closes the part or
    // the turn, as if the process had died in the middle of writing.
    const std::string sql =
        "INSERT INTO chat_turns (id, thread_id, message_id, status, script, started_at) VALUES "
        "('crashed', '" +
        thread +
        "', 'm-crashed', 'running', '{}', '2026-01-01T00:00:00.000Z');"
        "INSERT INTO chat_turn_events VALUES ('crashed', 1, "
        "'{\"type\":\"start\",\"messageId\":\"m-crashed\"}');"
        "INSERT INTO chat_turn_events VALUES ('crashed', 2, "
        "'{\"type\":\"text-start\",\"id\":\"t\"}');"
        "INSERT INTO chat_turn_events VALUES ('crashed', 3, "
        "'{\"type\":\"text-delta\",\"id\":\"t\",\"delta\":\"Half\"}');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Has to come after the insert, so that the gateway finds the running turn in the file when it
  // starts.
  gateway.start();
  const auto token = gateway.token(kBen);

  const auto after = gateway.call("GET", "/chat/threads/" + thread, token).body;
  // The user's message, its answer and a third message built from the crashed turn's events, with
  // the partial text "Half" kept.
  ASSERT_EQ(after["messages"].size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(after["messages"][i], before["messages"][i]);
  EXPECT_EQ(after["messages"][2]["parts"][0]["text"], "Half");
  EXPECT_TRUE(after["liveTurn"].is_null());

  // Following from 0 replays the finished turn from its stored events, and it must match what was
  // streamed live before the restart.
  const auto replay = gateway.follow(thread, sent.turn_id, token, 0);
  EXPECT_EQ(replay.chunks(), sent.chunks());
  const auto crashed = gateway.follow(thread, "crashed", token, 2);
  EXPECT_TRUE(crashed.done);
  // Following from 2 skips the first two events. Number 3 is the "Half" delta, and 4 to 6 were
  // added to end the turn.
  EXPECT_EQ(crashed.ids(), (std::vector<std::int64_t>{3, 4, 5, 6}));
  // Index 1 is the chunk right after the delta, so the reader is told of the interruption straight
  // after the partial text.
  EXPECT_EQ(crashed.chunks()[1]["type"], "error");
}

}  // namespace
}  // namespace orvia::gateway::chat::testing
