/*
 * Drives the test control routes over HTTP against a gateway that each test starts for itself. A
 * typical test changes state through a control route, signs in, and then checks the effect on
 * ordinary routes. The helpers halfway down seed data, read a thread, and split a message's event
 * stream into JSON chunks for the chat tests that follow them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <vector>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

// The gateway runs with default options here. The fault body is a valid one, so its 404 shows a
// missing route; a validation failure would answer 400.
TEST(TestControlRoutes, AbsentWithoutTheFlag) {
  RunningGateway gateway;
  auto http = gateway.client();
  for (const char* path :
       {"/__test/requests", "/__test/faults", "/__test/telemetry", "/__test/clock"}) {
    EXPECT_EQ(http.Get(path)->status, 404) << path;
  }
  EXPECT_EQ(http.Post("/__test/stamped-stream", "{}", "application/json")->status, 404);
  EXPECT_EQ(
      http.Post("/__test/faults", R"({"path":"/api/*","status":500})", "application/json")->status,
      404);
  EXPECT_EQ(http.Post("/__test/reset", "{}", "application/json")->status, 404);
}

// The token lives 3600 seconds and the clock moves by 3601, so it has expired however little real
// time has passed.
TEST(TestControlRoutes, MovingTheClockForwardReachesEveryReaderOfIt) {
  RunningGateway gateway({.test_control = true, .token_ttl_seconds = 3600});
  auto http = gateway.client();
  const auto token = gateway.sign_in(kMemberOid);
  ASSERT_EQ(http.Get("/api/me", bearer(token))->status, 200);
  const auto before = json_of(http.Get("/__test/clock"));

  // Zero, a negative, a fraction and a string must each be refused. They are sent before the real
  // move, so the exact offset of 3601 checked below also shows that none of them shifted the
  // clock: an accepted -5 would leave 3596.
  for (const auto& refused : {json{{"advanceSeconds", 0}}, json{{"advanceSeconds", -5}},
                              json{{"advanceSeconds", 1.5}}, json{{"advanceSeconds", "60"}}}) {
    EXPECT_EQ(http.Post("/__test/clock", refused.dump(), "application/json")->status, 400)
        << refused;
  }
  auto moved =
      http.Post("/__test/clock", json{{"advanceSeconds", 3601}}.dump(), "application/json");
  ASSERT_EQ(moved->status, 200);
  EXPECT_EQ(json_of(moved)["offsetSeconds"], 3601);
  // Compares the timestamps as text, which follows time order as long as both have the same
  // fixed-width format.
  EXPECT_GT(json_of(moved)["now"].get<std::string>(), before["now"].get<std::string>());
  EXPECT_EQ(http.Get("/api/me", bearer(token))->status, 401)
      << "the token expired on the moved clock";
}

// The rule has two uses. A request with another path and one with another method leave them alone,
// the next two matching GETs spend them, and the third GET is answered normally with the rule gone
// from the list.
TEST(TestControlRoutes, FaultAnswersTheNextKMatchingRequestsOnly) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  const auto token = gateway.sign_in(kMemberOid);
  auto added =
      http.Post("/__test/faults",
                json{{"method", "GET"}, {"path", "/api/me*"}, {"status", 503}, {"count", 2}}.dump(),
                "application/json");
  ASSERT_EQ(added->status, 200);
  EXPECT_EQ(json_of(http.Get("/__test/faults"))["faults"].size(), 1u);

  EXPECT_EQ(http.Get("/api/network")->status, 200);  // not matched, not consumed
  // The 405 is the route's own answer; the rule is for GET only, so a 503 here would mean that the
  // method was ignored.
  EXPECT_EQ(http.Post("/api/me", bearer(token), "{}", "application/json")->status, 405);
  // The trailing `*` of "/api/me*" covers this longer path as well as "/api/me" itself, so the two
  // requests draw on the same count.
  auto first = http.Get("/api/me/engagement", bearer(token));
  EXPECT_EQ(first->status, 503);
  // The rule named no error text, so the default one is sent; only its type is checked.
  EXPECT_TRUE(json_of(first)["error"].is_string());
  EXPECT_EQ(http.Get("/api/me", bearer(token))->status, 503);
  EXPECT_EQ(http.Get("/api/me", bearer(token))->status, 200);
  EXPECT_TRUE(json_of(http.Get("/__test/faults"))["faults"].empty());

  // A rule may name the refusal's error text, as a real refusal of that route would give it.
  http.Post("/__test/faults",
            json{{"path", "/api/me"}, {"status", 409}, {"error", "thread busy"}}.dump(),
            "application/json");
  // This rule gives neither method nor count, so it matches any method and is used up by this one
  // request.
  const auto busy = http.Get("/api/me", bearer(token));
  EXPECT_EQ(busy->status, 409);
  EXPECT_EQ(json_of(busy)["error"], "thread busy");

  // A delay-only rule answers normally, late.
  http.Post("/__test/faults", json{{"path", "/api/network"}, {"delayMs", 300}}.dump(),
            "application/json");
  // Started after the rule is armed, so only the delayed request is timed. The steady clock cannot
  // jump, and only a lower bound is checked because a slow machine may take longer.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(http.Get("/api/network")->status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

  // The status alone would be a valid effect; the missing path is what gets this refused.
  EXPECT_EQ(http.Post("/__test/faults", json{{"status", 500}}.dump(), "application/json")->status,
            400);
}

TEST(TestControlRoutes, RequestLogKeepsHeadersButNoToken) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  const auto token = gateway.sign_in(kMemberOid);
  const auto telemetry_token =
      json_of(http.Post("/v1/telemetry/token", bearer(token), "", "application/json"))["token"]
          .get<std::string>();
  // Empties the log after the sign-in and the telemetry token request, so the positions checked
  // below start at the first request that follows.
  http.Delete("/__test/requests");
  auto headers = bearer(token);
  headers.emplace("X-Orvia-Session-Id", "session-1");
  // The token shares the header with a harmless cookie. The whole value is replaced, so
  // "theme=dark" disappears from the log as well.
  headers.emplace("Cookie", "theme=dark; orvia_studio_token=" + token);
  http.Get("/api/me", headers);
  http.Get("/api/nowhere", headers);
  http.Post("/v1/telemetry/client", bearer(telemetry_token), R"({"sessions":[]})",
            "application/json");

  const auto log = json_of(http.Get("/__test/requests"))["requests"];
  // Exactly the three requests sent since the log was emptied; the DELETE that emptied it left no
  // entry of its own.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["path"], "/api/me");
  EXPECT_EQ(log[0]["status"], 200);
  EXPECT_EQ(log[0]["headers"]["X-Orvia-Session-Id"], "session-1");
  EXPECT_EQ(log[0]["headers"].value("Authorization", ""), "[redacted]");
  EXPECT_EQ(log[0]["headers"].value("Cookie", ""), "[redacted]");
  // A request that no route answers is logged too.
  EXPECT_EQ(log[1]["status"], 404);
  EXPECT_EQ(log[2]["headers"].value("Authorization", ""), "[redacted]");
  // Searches the text of the whole log, so a token would be found in any field and not just in the
  // two headers checked above.
  const auto text = log.dump();
  EXPECT_EQ(text.find(token), std::string::npos);
  EXPECT_EQ(text.find(telemetry_token), std::string::npos);
}

TEST(TestControlRoutes, ResetRestoresTheSeedAndSeedAddsPeople) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  auto seeded = json_of(http.Post(
      "/__test/seed", json{{"people", {{{"displayName", "Gail Test"}, {"admin", true}}}}}.dump(),
      "application/json"));
  // The person was seeded without an oid, so the generated one has to come from the answer.
  const auto oid = seeded["people"][0].get<std::string>();
  const auto token = gateway.sign_in(oid);
  EXPECT_EQ(json_of(http.Get("/api/me", bearer(token)))["capabilities"]["studioAdmin"], true);

  ASSERT_EQ(http.Post("/__test/reset", "{}", "application/json")->status, 200);
  // The token has not run out; it is refused because its person no longer exists after the reset.
  EXPECT_EQ(http.Get("/api/me", bearer(token))->status, 401);  // the person is gone
  const auto member = gateway.sign_in(kMemberOid);
  EXPECT_EQ(json_of(http.Get("/api/me", bearer(member)))["displayName"], "Ben Okafor");
}

// Posts a seed and returns the parsed answer. The status check does not stop the test, so refusals
// use it as well by expecting 400.
json seed(httplib::Client& http, const json& body, int expected_status = 200) {
  auto answer = http.Post("/__test/seed", body.dump(), "application/json");
  EXPECT_EQ(answer->status, expected_status) << answer->body;
  return json_of(answer);
}

json thread_read(httplib::Client& http, const std::string& token, const std::string& id) {
  auto answer = http.Get("/chat/threads/" + id, bearer(token));
  EXPECT_EQ(answer->status, 200);
  return json_of(answer);
}

// The chunks of a send's event stream, read to its end.
std::vector<json> send_chunks(httplib::Client& http, const std::string& token,
                              const std::string& thread_id, const std::string& text) {
  auto answer = http.Post("/chat/threads/" + thread_id + "/messages", bearer(token),
                          json{{"text", text}}.dump(), "application/json");
  EXPECT_EQ(answer->status, 200);
  std::vector<json> chunks;
  // The client returns only once the body is complete, so arrival times are lost here; the
  // stamped-stream test relies on times written inside the deltas instead.
  std::istringstream lines(answer->body);
  for (std::string line; std::getline(lines, line);) {
    // Keeps only data lines that hold a JSON object. The prefix "data: " is 6 characters, so
    // `substr(6)` starts at the brace.
    if (line.starts_with("data: {")) chunks.push_back(json::parse(line.substr(6)));
  }
  return chunks;
}

// Leaves the deltas separate and in stream order, so that their number and spacing can be checked.
std::vector<std::string> text_deltas(const std::vector<json>& chunks) {
  std::vector<std::string> deltas;
  for (const auto& chunk : chunks) {
    if (chunk["type"] == "text-delta") deltas.push_back(chunk["delta"]);
  }
  return deltas;
}

// Seeds three threads for one new person in the same request: one with given messages, one with 16
// generated ones, and one with neither, which must come back empty.
TEST(TestControlRoutes, SeedStoresChatThreadsWithTheirMessagesInOrder) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  const json given = {
      {{"id", "m-1"}, {"role", "user"}, {"parts", {{{"type", "text"}, {"text", "Hello"}}}}},
      {{"role", "assistant"},
       {"parts", {{{"type", "text"}, {"text", "**Hi**"}, {"state", "done"}}}}}};
  const auto created =
      seed(http, {{"people", {{{"oid", "p-long"}, {"displayName", "Long Thread"}}}},
                  {"chatThreads",
                   {{{"oid", "p-long"}, {"title", "Given"}, {"messages", given}},
                    {{"oid", "p-long"}, {"generate", 16}},
                    {{"oid", "p-long"}}}}});
  ASSERT_EQ(created["chatThreads"].size(), 3u);
  const auto token = gateway.sign_in("p-long");

  const auto first = thread_read(http, token, created["chatThreads"][0]);
  EXPECT_EQ(first["thread"]["title"], "Given");
  ASSERT_EQ(first["messages"].size(), 2u);
  // The first message has its own id and must return unchanged. The second has none, so only its
  // parts can be compared, and its id just has to be a string.
  EXPECT_EQ(first["messages"][0], given[0]);
  EXPECT_EQ(first["messages"][1]["parts"], given[1]["parts"]);
  EXPECT_TRUE(first["messages"][1]["id"].is_string());

  const auto generated = thread_read(http, token, created["chatThreads"][1])["messages"];
  ASSERT_EQ(generated.size(), 16u);
  int tool_calls = 0;
  for (std::size_t i = 0; i < generated.size(); ++i) {
    const auto& message = generated[i];
    EXPECT_EQ(message["role"], i % 2 == 0 ? "user" : "assistant") << i;
    // The text is the last part of a message, because an answer may carry a tool call before it.
    const auto& text = message["parts"].back();
    EXPECT_EQ(text["type"], "text") << i;
    if (message["role"] == "assistant") {
      EXPECT_GT(text["text"].get<std::string>().size(), 200u);
    }
    for (const auto& part : message["parts"]) {
      if (part["type"] == "tool-jira_search_issues" && part["state"] == "output-available") {
        ++tool_calls;
      }
    }
  }
  EXPECT_EQ(tool_calls, 2);  // every fourth of the eight answers
  EXPECT_TRUE(thread_read(http, token, created["chatThreads"][2])["messages"].empty());
}

TEST(TestControlRoutes, SeedRefusesAnUnstorableThreadAndKeepsNothingOfTheRequest) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  const json person = {{"oid", "p-refused"}};
  // Covers an unknown owner, counts just outside 0 to 20000, both sources at once, a wrong role,
  // missing parts and a repeated id. The last case passes the handler's own checks and fails only
  // while its second message is being stored, when the thread is already written.
  const json cases[] = {
      {{"oid", "nobody"}, {"generate", 2}},
      {{"oid", "p-refused"}, {"generate", -1}},
      {{"oid", "p-refused"}, {"generate", 20001}},
      {{"oid", "p-refused"}, {"generate", 2}, {"messages", json::array()}},
      {{"oid", "p-refused"},
       {"messages", json::array({{{"role", "system"}, {"parts", json::array()}}})}},
      {{"oid", "p-refused"}, {"messages", json::array({{{"role", "user"}}})}},
      {{"oid", "p-refused"},
       {"messages", json::array({{{"id", "same"}, {"role", "user"}, {"parts", json::array()}},
                                 {{"id", "same"}, {"role", "user"}, {"parts", json::array()}}})}},
  };
  for (const auto& thread : cases) {
    seed(http, {{"people", json::array({person})}, {"chatThreads", json::array({thread})}}, 400);
    // The person in each request is valid and is inserted before the thread, so the 404 shows that
    // the refused thread undid that insert too.
    EXPECT_EQ(
        http.Post("/__test/token", json{{"oid", "p-refused"}}.dump(), "application/json")->status,
        404)
        << thread;
  }
}

TEST(TestControlRoutes, StampedStreamTimesEachDeltaOnTheGatewayClock) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  const auto oid =
      seed(http, {{"people", json::array({json::object()})}})["people"][0].get<std::string>();
  // Needs a second request, because the oid is known only from the answer to the first.
  const auto thread =
      seed(http, {{"chatThreads", json::array({{{"oid", oid}}})}})["chatThreads"][0];
  const auto token = gateway.sign_in(oid);
  auto armed =
      json_of(http.Post("/__test/stamped-stream", json{{"chunks", 12}}.dump(), "application/json"));
  EXPECT_EQ(armed["tokenRate"], 200);
  const std::string trigger = armed["trigger"];

  // Only the armed trigger starts it: the word alone gets the ordinary answer.
  for (const auto& delta : text_deltas(send_chunks(http, token, thread, "stamped-stream"))) {
    // A stamp is "s" and the time in epoch milliseconds, which currently begins with 1, so this
    // prefix tells stamped deltas from ordinary ones.
    EXPECT_FALSE(delta.starts_with("s1")) << delta;
  }

  // The stamps are wall-clock times, so they need the system clock to compare with; a steady clock
  // has another starting point.
  const auto wall_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const auto sent = wall_ms();
  const auto deltas = text_deltas(send_chunks(http, token, thread, "Go " + trigger));
  const auto ended = wall_ms();
  // Stops the test on a wrong count, since `front` and `back` below need at least one stamp.
  ASSERT_EQ(deltas.size(), 12u);
  // The whole delta must match, so each one holds a single 13-digit time and a trailing space.
  const std::regex stamp(R"(s(\d{13}) )");
  std::vector<long long> stamps;
  for (const auto& delta : deltas) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(delta, match, stamp)) << delta;
    stamps.push_back(std::stoll(match[1]));
  }
  EXPECT_GT(stamps.front(), sent);
  EXPECT_LE(stamps.back(), ended + 1000);
  for (std::size_t i = 1; i < stamps.size(); ++i) {
    // Checked without tolerance: 12 deltas at 5 ms span exactly 55 ms from first to last.
    EXPECT_EQ(stamps[i] - stamps[i - 1], 5) << i;  // 1000 ms / 200 chunks per second
  }

  // The smallest accepted count is 1.
  EXPECT_EQ(
      http.Post("/__test/stamped-stream", json{{"chunks", 0}}.dump(), "application/json")->status,
      400);
}

}  // namespace
}  // namespace orvia::gateway::testing
