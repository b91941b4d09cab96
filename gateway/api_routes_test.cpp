/*
 * Checks the gateway's general routes from outside, through real HTTP requests: profile,
 * engagement, announcements, people, tools, CORS and error answers. One gateway and two tokens,
 * for the administrator and a member, are made once and shared by the tests. Two static helpers
 * add the bearer token; the reading one also checks the status and parses the body. Expected names
 * and counts come from data the gateway already has, while counters and notes written by a test
 * stay until the suite ends.
 */
#include <gtest/gtest.h>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

class ApiRoutes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gateway_ = new RunningGateway();
    admin_ = gateway_->sign_in(kAdminOid);
    member_ = gateway_->sign_in(kMemberOid);
  }
  static void TearDownTestSuite() { delete gateway_; }

  static json get(const std::string& path, const std::string& token, int expected = 200) {
    auto answer = gateway_->client().Get(path, bearer(token));
    EXPECT_TRUE(answer);
    // Without a response there is nothing to dereference, so the failure is recorded above and the
    // caller gets JSON null.
    if (!answer) return nullptr;
    EXPECT_EQ(answer->status, expected) << path << " " << answer->body;
    return json_of(answer);
  }
  static httplib::Result post(const std::string& path, const std::string& token, const json& body,
                              httplib::Headers headers = {}) {
    // The header collection allows repeated keys, so merging adds the token beside whatever the
    // caller passed.
    headers.merge(bearer(token));
    return gateway_->client().Post(path, headers, body.dump(), "application/json");
  }

  static inline RunningGateway* gateway_ = nullptr;
  static inline std::string admin_;
  static inline std::string member_;
};

TEST_F(ApiRoutes, ProfileMarksOnlyTheAdministratorAndServesItsPhoto) {
  const auto admin = get("/api/me", admin_);
  EXPECT_EQ(admin["displayName"], "Ada Lindqvist");
  EXPECT_EQ(admin["givenName"], "Ada");
  EXPECT_EQ(admin["org"], "Brinwell");
  EXPECT_TRUE(admin["email"].is_string());
  EXPECT_EQ(admin["capabilities"]["studioAdmin"], true);
  EXPECT_EQ(get("/api/me", member_)["capabilities"]["studioAdmin"], false);

  // The photo URL is the gateway's own and needs no token.
  const auto url = admin["photoUrl"].get<std::string>();
  // Keeps only the part from "/api/" on, because the client already knows the host and wants a
  // path.
  const auto path = url.substr(url.find("/api/"));
  auto photo = gateway_->client().Get(path);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->status, 200);
  EXPECT_EQ(photo->get_header_value("Content-Type"), "image/svg+xml");
  // The drawn photo shows the initials, here AL for Ada Lindqvist, as the text between two SVG
  // tags.
  EXPECT_NE(photo->body.find(">AL<"), std::string::npos);
  // A malformed id is a bad request (400), while a well-formed id that belongs to nobody is not
  // found (404).
  EXPECT_EQ(gateway_->client().Get("/api/people/not-a-uuid/photo")->status, 400);
  EXPECT_EQ(
      gateway_->client().Get("/api/people/00000000-0000-4000-8000-000000000000/photo")->status,
      404);
}

TEST_F(ApiRoutes, EngagementReportHasEveryFieldTheClientValidates) {
  const auto report = get("/api/me/engagement", member_);
  EXPECT_TRUE(report["ranking_suppressed"].is_boolean());
  // Rank and percentile may be null, but a rank that is given counts from 1.
  EXPECT_TRUE(report["rank"].is_null() || report["rank"].get<int>() >= 1);
  EXPECT_TRUE(report["percentile"].is_null() || report["percentile"].is_number());
  for (const char* field : {"current_streak_days", "longest_streak_days", "active_days_this_month",
                            "distinct_connectors", "cohort_size"}) {
    // The type is asserted first because get<int>() throws on a value such as null.
    ASSERT_TRUE(report[field].is_number_integer()) << field;
    EXPECT_GE(report[field].get<int>(), 0) << field;
  }
  // For the member only the key has to be there, whatever its value; the administrator's trophy is
  // checked by content below.
  ASSERT_TRUE(report.contains("trophy"));
  const auto admin_trophy = get("/api/me/engagement", admin_)["trophy"];
  EXPECT_EQ(admin_trophy["month"], "2026-01");
  EXPECT_TRUE(admin_trophy["display_name"].is_string());
}

TEST_F(ApiRoutes, AnnouncementsArePublishedOnlyPinnedFirstAndLimited) {
  const auto list = get("/api/announcements", member_)["announcements"];
  // The size is asserted before the entries are indexed. No test here creates announcements, so
  // all three come with the gateway.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["pinned"], true);
  EXPECT_EQ(list[1]["title"], "Agent schedules");  // newest of the rest
  for (const auto& a : list) {
    EXPECT_EQ(a["status"], "published");
  }
  // A limit of 1 cuts the three entries to one. Text and 0 fall outside the accepted 1 to 200 and
  // are refused with 400, not replaced by the default or moved into range.
  EXPECT_EQ(get("/api/announcements?limit=1", member_)["announcements"].size(), 1u);
  get("/api/announcements?limit=abc", member_, 400);
  get("/api/announcements?limit=0", member_, 400);
}

TEST_F(ApiRoutes, PeopleDirectorySearchesResolvesAndListsDepartments) {
  const auto names = [](const json& people) {
    std::vector<std::string> out;
    for (const auto& p : people) out.push_back(p["displayName"]);
    return out;
  };
  using Names = std::vector<std::string>;
  // The search ignores case and matches inside the name: "ok" finds "Okafor".
  EXPECT_EQ(names(get("/api/people?q=ok", member_)["people"]), Names{"Ben Okafor"});
  EXPECT_EQ(names(get("/api/people?department=Sales", member_)["people"]), Names{"Dev Patel"});
  // People who are no longer active stay hidden unless asked for, so only this request adds Frank
  // Moreau to the Sales list.
  EXPECT_EQ(names(get("/api/people?department=Sales&includeInactive=true", member_)["people"]),
            (Names{"Dev Patel", "Frank Moreau"}));
  // An empty search text filters nobody out, which leaves the limit to decide the size.
  EXPECT_EQ(get("/api/people?q=&limit=2", member_)["people"].size(), 2u);
  // %25 is the URL form of "%". Taken as an SQL LIKE wildcard it would match everyone, so the
  // empty result shows it was searched for as a plain character.
  EXPECT_TRUE(get("/api/people?q=%25", member_)["people"].empty());  // % is literal
  get("/api/people?limit=501", member_, 400);

  // Three ids go in and two people come back, keyed by id: the unknown one is dropped without
  // failing the request, and the departed person is still named but marked inactive.
  auto resolved =
      json_of(post("/api/people/resolve", member_,
                   {{"oids", {kAdminOid, kDepartedOid, "00000000-0000-4000-8000-000000000000"}}}));
  ASSERT_EQ(resolved["people"].size(), 2u);
  EXPECT_EQ(resolved["people"][kDepartedOid]["active"], false);
  EXPECT_EQ(resolved["people"][kAdminOid]["displayName"], "Ada Lindqvist");
  EXPECT_EQ(post("/api/people/resolve", member_, {{"oids", json::array({1})}})->status, 400);
  EXPECT_EQ(
      post("/api/people/resolve", member_, {{"oids", std::vector<std::string>(201, "x")}})->status,
      400);

  const auto departments = get("/api/people/departments", member_)["departments"];
  ASSERT_FALSE(departments.empty());
  EXPECT_EQ(departments[0],
            (json{{"slug", "engineering"}, {"label", "Engineering"}, {"count", 2}}));
}

TEST_F(ApiRoutes, ToolsHaveRealPerPersonEffects) {
  const auto invoke = [](const std::string& token, const std::string& name, const json& args) {
    return post("/api/tools/" + name, token, {{"arguments", args}});
  };
  // A counter starts at 0 and goes up by 1 when "by" is left out, so the two calls give 1 and then
  // 1 + 4 = 5.
  EXPECT_EQ(json_of(invoke(member_, "counter_increment", {{"name", "cups"}}))["result"]["value"],
            1);
  EXPECT_EQ(json_of(invoke(member_, "counter_increment",
                           {{"name", "cups"}, {"by", 4}}))["result"]["value"],
            5);
  EXPECT_EQ(json_of(invoke(member_, "counter_get", {{"name", "cups"}}))["result"]["value"], 5);
  // The same counter name belongs to each person separately. The administrator never raised "cups"
  // and reads 0, not an error.
  EXPECT_EQ(json_of(invoke(admin_, "counter_get", {{"name", "cups"}}))["result"]["value"], 0);

  ASSERT_EQ(invoke(member_, "notes_add", {{"text", "buy milk"}})->status, 200);
  const auto notes = json_of(invoke(member_, "notes_list", json::object()))["result"]["notes"];
  // Holds only while no other test in this suite stores a note as the member, since they share the
  // gateway.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]["text"], "buy milk");

  // The four refusals differ in cause: a missing argument, a well-formed name that no tool has
  // (404), a name of the wrong form, and arguments that are not an object.
  EXPECT_EQ(invoke(member_, "notes_add", json::object())->status, 400);
  EXPECT_EQ(invoke(member_, "no_such_tool", json::object())->status, 404);
  EXPECT_EQ(invoke(member_, "Bad-Name", json::object())->status, 400);
  EXPECT_EQ(post("/api/tools/notes_list", member_, {{"arguments", 3}})->status, 400);
}

TEST_F(ApiRoutes, AuthoringCapabilitiesAreVersioned) {
  const auto caps = get("/chat/authoring-capabilities", member_);
  EXPECT_EQ(caps["schemaVersion"], 1);
  EXPECT_TRUE(caps["flowAuthoringV1"].is_boolean());
}

TEST_F(ApiRoutes, CorsAllowsTheAppAndBrowserOriginsOnly) {
  // The port is known only once the gateway runs, so the browser origin has to be put together
  // here.
  const std::string browser_origin = "http://127.0.0.1:" + std::to_string(gateway_->browser_port());
  for (const std::string& origin : {std::string("orvia://localhost"), browser_origin}) {
    auto preflight = gateway_->client().Options(
        "/api/me", {{"Origin", origin}, {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204) << origin;
    // The answer repeats the caller's exact origin, not a wildcard.
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), origin);
    for (const char* header : {"X-Orvia-Session-Id", "X-Attachment-Filename"}) {
      EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find(header),
                std::string::npos)
          << header;
    }
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("PUT"),
              std::string::npos);
    // The allowed origin differs from caller to caller, so Vary stops a cache from giving one
    // origin's answer to another.
    EXPECT_EQ(preflight->get_header_value("Vary"), "Origin");
    // Error answers carry the headers too, so a browser can read a 401.
    auto unauthorized = gateway_->client().Get("/api/connections", {{"Origin", origin}});
    EXPECT_EQ(unauthorized->get_header_value("Access-Control-Allow-Origin"), origin);
    // The turn a chat answer streams is named in a header the page must be able to read.
    EXPECT_EQ(unauthorized->get_header_value("Access-Control-Expose-Headers"), "X-Orvia-Turn-Id");
  }
  // The second origin has the right host but another port, which makes it a different origin.
  // "null" is what browsers send for pages with an opaque origin.
  for (const char* origin : {"http://evil.example", "http://127.0.0.1:1", "null"}) {
    auto preflight = gateway_->client().Options("/api/me", {{"Origin", origin}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 403) << origin;
    EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin")) << origin;
    // For an ordinary request only the header's absence is checked; without it a browser keeps the
    // answer from the page.
    auto plain = gateway_->client().Get("/api/network", {{"Origin", origin}});
    EXPECT_FALSE(plain->has_header("Access-Control-Allow-Origin")) << origin;
  }
}

TEST_F(ApiRoutes, UnknownRoutesWrongMethodsBadJsonAndLargeBodies) {
  auto http = gateway_->client();
  auto missing = http.Get("/api/nothing-here", bearer(member_));
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(json_of(missing)["error"], "not found");

  auto wrong = http.Delete("/api/me", bearer(member_));
  EXPECT_EQ(wrong->status, 405);
  // A path that exists under another method gives 405 and names the methods it does accept.
  EXPECT_EQ(wrong->get_header_value("Allow"), "GET");
  EXPECT_TRUE(json_of(wrong)["error"].is_string());

  auto bad = http.Post("/api/people/resolve", bearer(member_), "{\"oids\": [", "application/json");
  EXPECT_EQ(bad->status, 400);
  EXPECT_TRUE(json_of(bad)["error"].is_string());

  // These 71,680 bytes are not valid JSON either, so getting 413 and not 400 shows that size is
  // judged before the content is parsed.
  auto large = http.Post("/api/tools/notes_add", bearer(member_), std::string(70 * 1024, 'x'),
                         "application/json");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
  EXPECT_TRUE(json_of(large)["error"].is_string());
}

}  // namespace
}  // namespace orvia::gateway::testing
