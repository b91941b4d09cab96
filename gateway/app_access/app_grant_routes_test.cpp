/*
 * Tests the grants routes over HTTP with three people: Ben owns the app, Chiara is a viewer and
 * Ada has no access to it. Set-up signs them in, creates an app whose manifest declares tools, the
 * model and editor data, and shares it with Chiara. The tests then cover separate lists per
 * person, refusal of undeclared names, and the answers given to people who cannot open the app.
 */
#include <gtest/gtest.h>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

constexpr const char* kChiaraOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03";

class AppGrants : public ::testing::Test {
 protected:
  void SetUp() override {
    ben_ = gateway_.sign_in(kMemberOid);
    chiara_ = gateway_.sign_in(kChiaraOid);
    ada_ = gateway_.sign_in(kAdminOid);
    // The manifest covers each kind of grant, so four names can be approved: the two tools,
    // "llm:complete" and "data:editors".
    app_ = create({{"tools", {"jira_get_issue", "slack_post"}},
                   {"llm", true},
                   {"data", {{"admins", "editors"}}}});
    // Viewer is the lowest role the routes accept. Ada is left out on purpose: although she is the
    // administrator, she has no role on this app.
    const auto shared = send("POST", ben_, "/api/apps/" + app_ + "/share",
                             {{"add", {{{"oid", kChiaraOid}, {"role", "viewer"}}}}});
    ASSERT_EQ(shared->status, 200) << shared->body;
  }
  std::string create(const json& manifest) {
    json body = {{"name", "Pipeline"},
                 {"files", {{{"path", "index.html"}, {"encoding", "utf8"}, {"content", "<p>"}}}}};
    // A null manifest leaves the key out of the request, which is how an app without one is made.
    if (!manifest.is_null()) body["manifest"] = manifest;
    auto answer = send("POST", ben_, "/api/apps", body);
    EXPECT_EQ(answer->status, 201) << answer->body;
    return json_of(answer)["appId"].get<std::string>();
  }
  httplib::Result send(const std::string& method, const std::string& token, const std::string& path,
                       const json& body = nullptr) {
    auto client = gateway_.client();
    if (method == "GET") return client.Get(path, bearer(token));
    if (method == "DELETE") return client.Delete(path, bearer(token));
    return client.Post(path, bearer(token), body.dump(), "application/json");
  }
  json grants(const std::string& token, const std::string& app) {
    auto answer = send("GET", token, "/api/apps/" + app + "/grants");
    EXPECT_EQ(answer->status, 200) << answer->body;
    return json_of(answer)["grants"];
  }
  httplib::Result grant(const std::string& token, const json& tools) {
    return send("POST", token, "/api/apps/" + app_ + "/grants", {{"tools", tools}});
  }
  // Not static, so each test gets a new gateway and starts with no grants.
  RunningGateway gateway_;
  std::string ben_, chiara_, ada_, app_;
};

TEST_F(AppGrants, EachPersonAddsToTheirOwnGrantsOnly) {
  EXPECT_EQ(grants(ben_, app_), json::array());
  auto first = grant(ben_, {"llm:complete", "jira_get_issue"});
  ASSERT_EQ(first->status, 200) << first->body;
  // The list is sorted by name and not by the order sent: "llm:complete" went first but comes
  // second.
  EXPECT_EQ(json_of(first)["grants"], json({"jira_get_issue", "llm:complete"}));
  auto second = grant(ben_, {"slack_post", "jira_get_issue"});
  // The second call adds to the first. "jira_get_issue" was sent both times and appears once.
  EXPECT_EQ(json_of(second)["grants"], json({"jira_get_issue", "llm:complete", "slack_post"}));

  EXPECT_EQ(grants(chiara_, app_), json::array());
  EXPECT_EQ(json_of(grant(chiara_, {"data:editors"}))["grants"], json({"data:editors"}));
  // Chiara's approval for the same app leaves Ben's list as it was, and clearing his below leaves
  // hers.
  EXPECT_EQ(grants(ben_, app_), json({"jira_get_issue", "llm:complete", "slack_post"}));

  auto cleared = send("DELETE", ben_, "/api/apps/" + app_ + "/grants");
  ASSERT_EQ(cleared->status, 200);
  EXPECT_EQ(json_of(cleared)["grants"], json::array());
  EXPECT_EQ(grants(chiara_, app_), json({"data:editors"}));
}

TEST_F(AppGrants, RefusesNamesTheManifestDoesNotDeclareAndStoresNoneOfTheBatch) {
  // The first batch pairs a declared tool with an undeclared one; the empty list checked
  // afterwards shows that the good name was not kept either. The different case and the trailing
  // space show that names must match exactly.
  for (const auto& tools : {json({"jira_get_issue", "jira_delete_issue"}), json({"ms_mail_read"}),
                            json({"JIRA_GET_ISSUE"}), json({"llm:complete "}), json({1}),
                            json("jira_get_issue"), json(nullptr)}) {
    auto answer = grant(ben_, tools);
    EXPECT_EQ(answer->status, 400) << tools.dump();
  }
  // The error quotes the refused name, so the caller can tell which one of a batch was wrong.
  EXPECT_NE(grant(ben_, {"jira_delete_issue"})->body.find("jira_delete_issue"), std::string::npos);
  EXPECT_EQ(grants(ben_, app_), json::array());

  // Without the model or a manifest, nothing names the model or any tool.
  const std::string no_model = create({{"tools", {"jira_get_issue"}}});
  EXPECT_EQ(send("POST", ben_, "/api/apps/" + no_model + "/grants", {{"tools", {"llm:complete"}}})
                ->status,
            400);
  const std::string no_manifest = create(nullptr);
  EXPECT_EQ(
      send("POST", ben_, "/api/apps/" + no_manifest + "/grants", {{"tools", {"jira_get_issue"}}})
          ->status,
      400);
}

TEST_F(AppGrants, AnswersLikeAMissingAppToAnyoneWhoCannotOpenIt) {
  for (const std::string& path :
       {"/api/apps/" + app_ + "/grants", std::string("/api/apps/not-an-id/grants"),
        std::string("/api/apps/00000000-0000-4000-8000-000000000000/grants")}) {
    // The posted tool is one the app declares, so only the lack of access can cause the refusal. A
    // real app, a malformed id and an unknown id must all give the same answer, or Ada could tell
    // which apps exist.
    for (const auto* method : {"GET", "POST", "DELETE"}) {
      auto answer = send(method, ada_, path, {{"tools", {"jira_get_issue"}}});
      EXPECT_EQ(answer->status, 404) << method << " " << path;
      EXPECT_EQ(json_of(answer)["error"], "not found or no access");
    }
  }
  // Without a token the answer is 401, even though the app exists.
  EXPECT_EQ(gateway_.client().Get("/api/apps/" + app_ + "/grants")->status, 401);
}

}  // namespace
}  // namespace orvia::gateway::testing
