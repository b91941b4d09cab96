/*
 * Follows a request for access from the first look at an app to the owner's decision. Each test
 * starts with a new app owned by Ben, while Dev and Chiara ask to be let in. The first test walks
 * through preview, asking, asking again and sharing; the second checks what each role, an unknown
 * app and a caller without a token get back.
 */
#include <gtest/gtest.h>

#include "apps/app_test_calls.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

class AccessRequests : public AppRoutesTest {
 protected:
  void SetUp() override {
    // Overriding hides the base class's set-up, so it has to be called by name.
    AppRoutesTest::SetUp();
    auto created = calls_.send("POST", ben_, "/api/apps",
                               {{"name", "Forecast"},
                                {"description", "Next quarter, by region."},
                                {"files", one_page("<p>")}});
    ASSERT_EQ(created->status, 201);
    // Holds the app's path and not its bare id, so tests only append the rest of the route.
    app_ = "/api/apps/" + json_of(created)["appId"].get<std::string>();
  }
  // Reads as Ben because only the owner may list requests.
  json pending() {
    auto answer = calls_.send("GET", ben_, app_ + "/access-requests");
    EXPECT_EQ(answer->status, 200) << answer->body;
    return json_of(answer)["requests"];
  }

  std::string app_;
};

TEST_F(AccessRequests, SomeoneWithoutAccessAsksOnceAndTheOwnerLetsThemIn) {
  // The app itself answers 404 to Dev although the preview right after it answers 200.
  EXPECT_EQ(calls_.send("GET", dev_, app_)->status, 404);
  auto preview = calls_.send("GET", dev_, app_ + "/preview");
  ASSERT_EQ(preview->status, 200);
  // The whole object is compared, so any further field shown to someone without access would fail
  // here.
  EXPECT_EQ(json_of(preview), (json{{"name", "Forecast"},
                                    {"description", "Next quarter, by region."},
                                    {"ownerName", "Ben Okafor"},
                                    {"requested", false}}));

  auto asked = calls_.send("POST", dev_, app_ + "/access-request");
  ASSERT_EQ(asked->status, 200);
  EXPECT_EQ(json_of(asked), (json{{"requested", true}}));
  const auto first = pending();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["oid"], kDevOid);
  EXPECT_EQ(first[0]["name"], "Dev Patel");
  // Asking again changes nothing, not even when the request was made.
  gateway_.advance(std::chrono::seconds(120));
  EXPECT_EQ(json_of(calls_.send("POST", dev_, app_ + "/access-request")),
            (json{{"requested", true}}));
  // The clock has moved on 120 seconds, so comparing the full list catches both a second entry and
  // a changed time.
  EXPECT_EQ(pending(), first);
  EXPECT_EQ(json_of(calls_.send("GET", dev_, app_ + "/preview"))["requested"], true);

  ASSERT_EQ(calls_.send("POST", chiara_, app_ + "/access-request")->status, 200);
  ASSERT_EQ(pending().size(), 2u);
  EXPECT_EQ(pending()[1]["oid"], kChiaraOid);  // oldest first

  // Letting Dev in withdraws his request; opening the app to everyone settles Chiara's.
  ASSERT_EQ(calls_.send("POST", ben_, app_ + "/share", {{"add", {{{"oid", kDevOid}}}}})->status,
            200);
  EXPECT_EQ(calls_.send("GET", dev_, app_)->status, 200);
  // The request went away when access was given, so the preview no longer reports one.
  EXPECT_EQ(json_of(calls_.send("GET", dev_, app_ + "/preview"))["requested"], false);
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_EQ(pending()[0]["oid"], kChiaraOid);
  // Once the whole organisation can open the app, Chiara has access without being named, and her
  // request is dropped too.
  ASSERT_EQ(calls_.send("POST", ben_, app_ + "/share", {{"visibility", "org"}})->status, 200);
  EXPECT_EQ(pending(), json::array());
}

TEST_F(AccessRequests, OnlyTheOwnerReadsRequestsAndMissingAppsAreNotFound) {
  const std::string shared = std::string("/api/apps/") + kBenSharedApp;
  struct Case {
    const char* who;
    std::string token;
    std::string path;
    int status;
  };
  // The editor and the viewer get 403 because they can open the app and know it exists; Dev
  // cannot, so he gets the 404 of a missing app.
  const Case cases[] = {
      {"owner", ben_, shared, 200},
      {"editor", ada_, shared, 403},
      {"viewer", chiara_, shared, 403},
      {"nobody", dev_, shared, 404},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calls_.send("GET", c.token, c.path + "/access-requests")->status, c.status) << c.who;
    // Whoever can open the app reads its preview too, and has nothing to ask for.
    EXPECT_EQ(calls_.send("GET", c.token, c.path + "/preview")->status, 200) << c.who;
  }
  // The owner already has a role, so the call succeeds but reports that nothing was requested, and
  // the list stays empty.
  auto own = calls_.send("POST", ben_, app_ + "/access-request");
  EXPECT_EQ(json_of(own), (json{{"requested", false}}));
  EXPECT_EQ(pending(), json::array());

  for (const std::string& missing :
       {std::string("/api/apps/") + kNoSuchApp, std::string("/api/apps/not-an-id")}) {
    // A well-formed unknown id and a malformed one must give the same error on all three routes.
    for (const auto& [method, path] :
         {std::pair{"GET", "/preview"}, std::pair{"POST", "/access-request"},
          std::pair{"GET", "/access-requests"}}) {
      auto answer = calls_.send(method, dev_, missing + path);
      EXPECT_EQ(answer->status, 404) << method << " " << missing << path;
      EXPECT_EQ(json_of(answer)["error"], "not found or no access");
    }
  }
  // The preview is open to people without access to the app, but not to callers who are not signed
  // in.
  EXPECT_EQ(gateway_.client().Get(app_ + "/preview")->status, 401);
}

}  // namespace
}  // namespace orvia::gateway::testing
