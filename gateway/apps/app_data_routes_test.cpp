/*
 * Runs the app data endpoints over HTTP against a gateway, with one ordinary member and one
 * administrator signed in. The fixture's helpers add the bearer token and the app header, so two
 * people or two apps can be compared on the same path. The tests cover isolation, name rules, the
 * choice between private and shared rows, and listing.
 */
#include <gtest/gtest.h>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

class AppData : public ::testing::Test {
 protected:
  void SetUp() override {
    member_ = gateway_.sign_in(kMemberOid);
    admin_ = gateway_.sign_in(kAdminOid);
  }
  // The default app "board" is unrelated to the collection of the same name used in the shared key
  // test.
  httplib::Headers as(const std::string& token, const std::string& app = "board") {
    auto headers = bearer(token);
    headers.emplace("X-Orvia-App", app);
    return headers;
  }
  httplib::Result put(const std::string& token, const std::string& path, const json& body,
                      const std::string& app = "board") {
    return gateway_.client().Put("/api/app-data/" + path, as(token, app), body.dump(),
                                 "application/json");
  }
  httplib::Result get(const std::string& token, const std::string& path,
                      const std::string& app = "board") {
    return gateway_.client().Get("/api/app-data/" + path, as(token, app));
  }

  RunningGateway gateway_;
  std::string member_;
  std::string admin_;
};

TEST_F(AppData, MissingKeyIs404AndStoredValuesRoundTrip) {
  auto missing = get(member_, "notes/first");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_TRUE(json_of(missing)["error"].is_string());

  // From the second value on, each put takes the update path of the upsert. The null case shows
  // that a stored null is told apart from a missing key.
  for (const json& value : {json(nullptr), json(42), json("text"), json{{"a", {1, 2}}}}) {
    ASSERT_EQ(put(member_, "notes/first", {{"value", value}})->status, 200);
    EXPECT_EQ(json_of(get(member_, "notes/first"))["value"], value);
  }
  // Values are per app and per person.
  EXPECT_EQ(get(member_, "notes/first", "other-app")->status, 404);
  EXPECT_EQ(get(admin_, "notes/first")->status, 404);

  auto removed = gateway_.client().Delete("/api/app-data/notes/first", as(member_));
  EXPECT_EQ(json_of(removed)["deleted"], true);
  EXPECT_EQ(get(member_, "notes/first")->status, 404);
}

TEST_F(AppData, NamesFollowTheCollectionAndKeyRule) {
  struct Case {
    std::string path;
    int status;
  };
  const std::string longest(128, 'a');
  // Nothing is stored here, so 404 means the names passed the check and the lookup found no row,
  // while 400 means a name was refused. Length is tested at its edge: 128 characters pass, 129 do
  // not.
  const Case cases[] = {
      {"c0llection.v1_x-y/k", 404},
      {longest + "/" + longest, 404},
      {"Upper/k", 400},
      {".hidden/k", 400},
      {"-dash/k", 400},
      {longest + "a/k", 400},
      {"ok/Key", 400},
      {"ok/_k", 400},
      {"ok/sp%20ace", 400},
  };
  for (const auto& c : cases) {
    auto answer = get(member_, c.path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << c.path;
  }
  auto bad_collection = get(member_, "Upper/k");
  EXPECT_EQ(json_of(bad_collection)["error"], "invalid collection: \"Upper\"");
  // The app header is required and follows the same rule.
  auto no_app = gateway_.client().Get("/api/app-data/ok/k", bearer(member_));
  EXPECT_EQ(no_app->status, 400);
  EXPECT_EQ(put(member_, "ok/k", {{"nothing", 1}})->status, 400);  // value is required
}

TEST_F(AppData, UnscopedEditOfASharedKeyIsRefused) {
  ASSERT_EQ(put(admin_, "board/title", {{"value", "Team"}, {"scope", "shared"}})->status, 200);
  EXPECT_EQ(json_of(get(member_, "board/title"))["value"], "Team");

  // The member has no row of their own and a shared one exists, which is the one combination
  // put_value refuses without a scope.
  auto unscoped = put(member_, "board/title", {{"value", "Mine"}});
  ASSERT_TRUE(unscoped);
  EXPECT_EQ(unscoped->status, 409);
  EXPECT_EQ(json_of(get(admin_, "board/title"))["value"], "Team");

  ASSERT_EQ(put(member_, "board/title", {{"value", "Ours"}, {"scope", "shared"}})->status, 200);
  EXPECT_EQ(json_of(get(admin_, "board/title"))["value"], "Ours");

  // An explicit private copy shadows the shared value for its owner only.
  ASSERT_EQ(put(member_, "board/title", {{"value", "Mine"}, {"scope", "private"}})->status, 200);
  EXPECT_EQ(json_of(get(member_, "board/title"))["value"], "Mine");
  EXPECT_EQ(json_of(get(admin_, "board/title"))["value"], "Ours");
  // Now the member owns a row for this key, so leaving out the scope updates that private copy
  // instead of giving 409.
  EXPECT_EQ(put(member_, "board/title", {{"value", "Mine 2"}})->status, 200);
  EXPECT_EQ(put(member_, "board/title", {{"value", 1}, {"scope", "team"}})->status, 400);
}

TEST_F(AppData, ListPagesOwnRowsAndAddsSharedRowsWithAll) {
  for (const char* key : {"a", "b", "c"}) {
    ASSERT_EQ(put(member_, std::string("items/") + key, {{"value", key}})->status, 200);
  }
  ASSERT_EQ(put(admin_, "items/s", {{"value", "shared"}, {"scope", "shared"}})->status, 200);
  // This private row of the administrator must stay out of the member's lists, with or without
  // all.
  ASSERT_EQ(put(admin_, "items/z", {{"value", "admin's"}})->status, 200);

  const auto keys = [&](const std::string& query) {
    std::vector<std::string> out;
    const auto rows = json_of(get(member_, "items" + query))["rows"];
    for (const auto& row : rows) {
      out.push_back(row["key"]);
    }
    return out;
  };
  using Keys = std::vector<std::string>;
  EXPECT_EQ(keys(""), (Keys{"a", "b", "c"}));
  EXPECT_EQ(keys("?all=true"), (Keys{"a", "b", "c", "s"}));
  // Three own rows at two per page: offset 0 gives a and b, offset 2 the remaining c.
  EXPECT_EQ(keys("?limit=2&offset=0"), (Keys{"a", "b"}));
  EXPECT_EQ(keys("?limit=2&offset=2"), (Keys{"c"}));
  EXPECT_EQ(get(member_, "items?limit=0")->status, 400);

  // Another person's rows only for an administrator.
  EXPECT_EQ(get(member_, std::string("items?oid=") + kAdminOid)->status, 403);
  // Without all, the administrator sees just the member's three private rows, and neither s nor
  // the administrator's own z.
  auto as_admin = json_of(get(admin_, std::string("items?oid=") + kMemberOid));
  EXPECT_EQ(as_admin["rows"].size(), 3u);
  EXPECT_EQ(as_admin["rows"][0]["oid"], kMemberOid);
}

}  // namespace
}  // namespace orvia::gateway::testing
