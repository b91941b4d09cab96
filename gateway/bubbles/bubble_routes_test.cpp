#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kChiaraOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03";
constexpr const char* kDevOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c04";
constexpr const char* kSeededBody =
    "Whoever you are: the careful work you do every day is noticed. Thank you.";

struct Reply {
  int status = 0;
  json body;
};

class BubbleRoutes : public ::testing::Test {
 protected:
  // Tokens outlive the days the tests move the clock over.
  RunningGateway gateway{GatewayOptions{.token_ttl_seconds = 7 * 86400}};
  std::string ada = gateway.sign_in(kAdminOid);
  std::string ben = gateway.sign_in(kMemberOid);
  std::string chiara = gateway.sign_in(kChiaraOid);
  std::string dev = gateway.sign_in(kDevOid);

  Reply call(const std::string& method, const std::string& path, const std::string& token,
             const std::string& body = "") const {
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = bearer(token);
    if (!body.empty()) {
      request.body = body;
      request.set_header("Content-Type", "application/json");
    }
    auto answer = gateway.client().send(request);
    EXPECT_TRUE(answer) << method << " " << path;
    if (!answer) return {};
    return {answer->status, answer->body.empty() ? json() : json::parse(answer->body)};
  }
  Reply send_note(const std::string& token, const json& note) const {
    return call("POST", "/api/bubbles/messages", token, note.dump());
  }
  static json note(const std::string& body) {
    return {{"kind", "positivity"}, {"body", body}, {"expiry", "anytime"}};
  }
  static json reaction(const std::string& emoji) {
    return {{"responseKind", "reaction"}, {"values", {{{"choiceKey", emoji}}}}};
  }
};

TEST_F(BubbleRoutes, notes_are_checked_for_shape_and_length) {
  std::string accented;
  for (int i = 0; i < 240; ++i) accented += "é";
  struct Case {
    json body;
    int status;
  };
  const std::vector<Case> cases = {
      {note("  You made my week.  "), 201},
      {note("  " + accented + "  "), 201},
      {note(accented + "e"), 413},
      {note(" \n\t "), 400},
      {{{"kind", "praise"}, {"body", "hi"}, {"expiry", "anytime"}}, 400},
      {{{"kind", "positivity"}, {"body", "hi"}, {"expiry", "someday"}}, 400},
      {{{"kind", "positivity"}, {"body", 42}}, 400},
      {note(std::string(5000, 'x')), 413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump().substr(0, 80));
    EXPECT_EQ(send_note(ben, c.body).status, c.status);
  }
}

TEST_F(BubbleRoutes, authors_have_a_daily_limit_and_intake_can_be_closed) {
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(send_note(ben, note("Thanks " + std::to_string(i))).status, 201);
  const auto limited = send_note(ben, note("One more"));
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(send_note(dev, note("Someone else's first")).status, 201);
  gateway.advance(24h);
  EXPECT_EQ(send_note(ben, note("A new day")).status, 201);

  EXPECT_EQ(call("PUT", "/api/bubbles/admin/switches", ben, R"({"intakeOpen":false})").status, 403);
  const auto closed = call("PUT", "/api/bubbles/admin/switches", ada, R"({"intakeOpen":false})");
  EXPECT_EQ(closed.body, (json{{"enabled", true}, {"intakeOpen", false}}));
  EXPECT_EQ(send_note(dev, note("Closed?")).status, 409);

  call("PUT", "/api/bubbles/admin/switches", ada, R"({"enabled":false})");
  for (const auto& [method, path] :
       std::vector<std::pair<std::string, std::string>>{{"GET", "/api/bubbles/state"},
                                                        {"GET", "/api/bubbles/reserved"},
                                                        {"POST", "/api/bubbles/ambient/shown"}}) {
    EXPECT_EQ(call(method, path, dev).status, 403) << path;
  }
}

TEST_F(BubbleRoutes, a_note_is_reserved_for_one_other_person_who_reacts_once_opened) {
  const auto waiting = call("GET", "/api/bubbles/state", ben);
  EXPECT_EQ(waiting.body, (json{{"waiting", true}, {"ambient", {{"allowed", true}}}}));
  const auto reserved = call("GET", "/api/bubbles/reserved", ben).body["bubble"];
  EXPECT_EQ(reserved["body"], kSeededBody);
  EXPECT_EQ(reserved["autoRespond"], true);
  const std::string delivery = reserved["deliveryId"];
  // Reserved for Ben alone: nobody else is offered it, and nobody else may answer it.
  EXPECT_EQ(call("GET", "/api/bubbles/state", dev).body["waiting"], false);
  EXPECT_EQ(call("POST", "/api/bubbles/" + delivery + "/viewed", dev).status, 404);

  EXPECT_EQ(
      call("POST", "/api/bubbles/" + delivery + "/respond", ben, R"({"responseKind":"reaction"})")
          .status,
      400);
  EXPECT_EQ(
      call("POST", "/api/bubbles/" + delivery + "/respond", ben, reaction("🫶").dump()).status,
      204);
  EXPECT_EQ(call("GET", "/api/bubbles/reserved", ben).body["bubble"], nullptr);

  ASSERT_EQ(send_note(chiara, note("Your questions make meetings better.")).status, 201);
  EXPECT_EQ(call("GET", "/api/bubbles/state", chiara).body["waiting"], false);
  EXPECT_EQ(call("GET", "/api/bubbles/reserved", ben).body["bubble"]["body"],
            "Your questions make meetings better.");
}

TEST_F(BubbleRoutes, the_invitation_bubble_is_allowed_once_a_day) {
  EXPECT_EQ(call("POST", "/api/bubbles/ambient/shown", dev).status, 204);
  EXPECT_EQ(call("GET", "/api/bubbles/state", dev).body["ambient"]["allowed"], false);
  gateway.advance(24h);
  EXPECT_EQ(call("GET", "/api/bubbles/state", dev).body["ambient"]["allowed"], true);
}

TEST_F(BubbleRoutes, a_delivery_window_ends_delivery) {
  call("GET", "/api/bubbles/state", ada);  // takes the seeded note
  ASSERT_EQ(
      send_note(chiara, {{"kind", "positivity"}, {"body", "Today only!"}, {"expiry", "today"}})
          .status,
      201);
  gateway.advance(24h);
  EXPECT_EQ(call("GET", "/api/bubbles/state", ben).body["waiting"], false);
}

}  // namespace
}  // namespace orvia::gateway::testing
