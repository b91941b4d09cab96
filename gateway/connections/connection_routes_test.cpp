#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <sstream>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

constexpr const char* kStudioPage = "http://127.0.0.1:{browser}/connections?tab=1";

class ConnectionRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    gateway_ = std::make_unique<RunningGateway>(GatewayOptions{.test_control = true});
    admin_ = gateway_->sign_in(kAdminOid);
    member_ = gateway_->sign_in(kMemberOid);
  }

  std::map<std::string, json> reports(const std::string& token) const {
    auto answer = gateway_->client().Get("/api/connections", bearer(token));
    EXPECT_TRUE(answer && answer->status == 200);
    std::map<std::string, json> by_name;
    const auto body = json_of(answer);
    for (const auto& report : body["connections"]) {
      by_name[report["name"].get<std::string>()] = report;
    }
    return by_name;
  }
  httplib::Result post(const std::string& path, const std::string& token,
                       const json& body = json::object()) const {
    return gateway_->client().Post(path, bearer(token), body.dump(), "application/json");
  }
  std::string studio_page() const {
    std::string page = kStudioPage;
    page.replace(page.find("{browser}"), 9, std::to_string(gateway_->browser_port()));
    return page;
  }
  // The gateway path of a report's connect URL (it names the API origin by default).
  std::string connect_path(const std::string& token, const std::string& name) const {
    const auto url = reports(token)[name]["connectUrl"].get<std::string>();
    return url.substr(url.find("/connect/"));
  }
  httplib::Result open_connect(const std::string& path, const std::string& return_to) const {
    return gateway_->client().Get(
        return_to.empty() ? path
                          : path + "&return_to=" + httplib::detail::encode_query_param(return_to));
  }
  httplib::Result decide(const std::string& path, const std::string& return_to,
                         const std::string& decision) const {
    httplib::Params form{{"ticket", query_param(path, "ticket")}, {"decision", decision}};
    if (!return_to.empty()) form.emplace("return_to", return_to);
    return gateway_->client().Post(path.substr(0, path.find('?')), form);
  }

  std::unique_ptr<RunningGateway> gateway_;
  std::string admin_;
  std::string member_;
};

TEST_F(ConnectionRoutes, ListShowsEveryTileStateSectionAndAccessFlag) {
  EXPECT_EQ(gateway_->client().Get("/api/connections")->status, 401);
  EXPECT_EQ(json_of(gateway_->client().Get("/api/network"))["onCorpNetwork"], true);
  const auto member = reports(member_);
  std::set<std::string> statuses, sections;
  for (const auto& [name, report] : member) {
    statuses.insert(report["status"].get<std::string>());
    sections.insert(report["section"].get<std::string>());
    EXPECT_EQ(report["iconPath"], "/assets/connector-" + name + ".svg");
    EXPECT_EQ(report["id"], name);
  }
  EXPECT_EQ(statuses, (std::set<std::string>{"ok", "refreshable", "degraded", "needs_reconnect",
                                             "not_connected", "unconfigured"}));
  EXPECT_EQ(sections, (std::set<std::string>{"user", "always-on", "role-gated"}));
  EXPECT_EQ(member.at("rovo")["comingSoon"], true);
  EXPECT_EQ(member.at("launchdarkly")["connectVerb"], "Install");
  EXPECT_TRUE(member.at("gitlab")["prerequisite"].is_string());
  EXPECT_EQ(member.at("slack")["canDisconnect"], true);
  EXPECT_EQ(member.at("gitlab")["canDisconnect"], false);  // nothing to disconnect yet

  // Only providers the connect page can sign in get a connect URL.
  for (const auto& [name, report] : member) {
    const bool linked =
        name == "slack" || name == "jira" || name == "gong" || name == "launchdarkly";
    EXPECT_EQ(report.contains("connectUrl"), linked) << name;
  }
  EXPECT_EQ(member.at("zoom-cx")["rbac"]["canConfigure"], false);
  EXPECT_EQ(member.at("zoom-cx")["rbac"]["hasAccess"], false);
  EXPECT_EQ(reports(admin_).at("zoom-cx")["rbac"]["canConfigure"], true);
  EXPECT_FALSE(member.at("slack").contains("rbac"));
}

TEST_F(ConnectionRoutes, ConnectPageChangesTheStatusAndReturnsToTheStudio) {
  const auto path = connect_path(member_, "jira");
  const auto page = open_connect(path, studio_page());
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Connect Jira"), std::string::npos);
  EXPECT_NE(page->body.find("Ben Okafor"), std::string::npos);

  const auto allowed = decide(path, studio_page(), "allow");
  ASSERT_EQ(allowed->status, 303);
  EXPECT_EQ(allowed->get_header_value("Location"), studio_page());
  EXPECT_EQ(reports(member_).at("jira")["status"], "ok");
  EXPECT_EQ(reports(admin_).at("jira")["status"], "needs_reconnect");  // per person

  const auto slack = connect_path(member_, "slack");
  const auto denied = decide(slack, studio_page(), "deny");
  ASSERT_EQ(denied->status, 303);
  EXPECT_EQ(denied->get_header_value("Location"), studio_page() + "&connect_error=slack");

  // Opened from the desktop there is no return address: the flow ends on a page of its own.
  const auto gong = connect_path(member_, "gong");
  const auto done = decide(gong, "", "allow");
  EXPECT_EQ(done->status, 200);
  EXPECT_NE(done->body.find("Gong is connected"), std::string::npos);
  EXPECT_EQ(reports(member_).at("gong")["status"], "ok");

  // The app-private origin is a studio page too. WebKit follows no redirect to another scheme, so
  // the answer is a page that navigates there.
  const std::string app_page = "orvia://localhost/connections";
  const auto back = decide(connect_path(member_, "launchdarkly"), app_page, "allow");
  EXPECT_EQ(back->status, 200);
  EXPECT_FALSE(back->has_header("Location"));
  EXPECT_NE(back->body.find("content=\"0; url=orvia://localhost/connections\""), std::string::npos);
  EXPECT_EQ(reports(member_).at("launchdarkly")["status"], "ok");
}

TEST_F(ConnectionRoutes, ReturnAddressesOutsideTheStudioAreRefusedWithoutARedirect) {
  const auto path = connect_path(member_, "slack");
  const std::string port = std::to_string(gateway_->browser_port());
  for (const std::string& foreign : std::vector<std::string>{
           "https://evil.example/", "http://127.0.0.1:" + port + ".evil.example/",
           "http://127.0.0.1:" + port + "@evil.example/", "http://127.0.0.1:" + port + "0/",
           "http://127.0.0.1:" + std::to_string(gateway_->port()) + "/", "//evil.example/",
           "javascript:alert(1)"}) {
    for (const auto* decision : {"show", "allow", "deny"}) {
      const auto answer = std::string_view(decision) == "show" ? open_connect(path, foreign)
                                                               : decide(path, foreign, decision);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 400) << foreign;
      EXPECT_FALSE(answer->has_header("Location")) << foreign;
    }
  }
  EXPECT_EQ(reports(member_).at("slack")["status"], "ok");
}

TEST_F(ConnectionRoutes, TicketsAreBoundToOneProviderAndExpire) {
  const auto slack = connect_path(member_, "slack");
  const auto ticket = query_param(slack, "ticket");
  // Not a session token, and not a ticket for another provider.
  EXPECT_EQ(gateway_->client().Get("/api/connections", bearer(ticket))->status, 401);
  const auto borrowed = decide("/connect/jira?ticket=" + ticket, studio_page(), "allow");
  EXPECT_EQ(borrowed->get_header_value("Location"), studio_page() + "&connect_error=jira");
  const auto tampered = decide(slack + "x", studio_page(), "allow");
  EXPECT_EQ(tampered->get_header_value("Location"), studio_page() + "&connect_error=slack");
  EXPECT_EQ(decide(slack + "x", "", "allow")->status, 400);

  gateway_->advance(std::chrono::seconds(601));
  const auto expired = decide(slack, studio_page(), "allow");
  EXPECT_EQ(expired->get_header_value("Location"), studio_page() + "&connect_error=slack");
  EXPECT_EQ(reports(member_).at("jira")["status"], "needs_reconnect");
}

TEST_F(ConnectionRoutes, GitLabTokenIsKeptSealedAndNeverAnsweredOrLogged) {
  constexpr const char* kToken = "glpat-Secret_Value-0123456789";
  std::ostringstream log;
  auto previous = spdlog::default_logger();
  auto capture = std::make_shared<spdlog::logger>(
      "capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
  capture->set_level(spdlog::level::trace);
  spdlog::set_default_logger(capture);
  const auto previous_level = spdlog::get_level();
  spdlog::set_level(spdlog::level::trace);

  std::string answers;
  for (const json& refused :
       {json{{"token", "   "}}, json{{"token", "glpat has spaces"}}, json{{"token", 42}}}) {
    const auto answer = post("/api/providers/gitlab/pat", member_, refused);
    EXPECT_EQ(answer->status, 400) << refused.dump();
  }
  const auto saved =
      post("/api/providers/gitlab/pat", member_, {{"token", "  " + std::string(kToken) + "\n"}});
  ASSERT_EQ(saved->status, 200);
  answers += saved->body;
  const auto after = reports(member_);
  EXPECT_EQ(after.at("gitlab")["status"], "ok");
  EXPECT_EQ(after.at("gitlab")["canDisconnect"], true);
  answers += gateway_->client().Get("/api/connections", bearer(member_))->body;
  answers += gateway_->client().Get("/__test/requests")->body;

  spdlog::set_default_logger(previous);
  spdlog::set_level(previous_level);
  EXPECT_NE(log.str().find("/api/providers/gitlab/pat"), std::string::npos);  // the sink saw it
  EXPECT_EQ(log.str().find("Secret_Value"), std::string::npos);
  EXPECT_EQ(answers.find("Secret_Value"), std::string::npos);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(gateway_->db_path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  const auto sealed_tokens = [&] {
    std::vector<std::string> rows;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT sealed FROM provider_tokens", -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) {
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    }
    sqlite3_finalize(query);
    return rows;
  };
  const auto rows = sealed_tokens();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].find("Secret_Value"), std::string::npos);
  EXPECT_GT(rows[0].size(), std::string(kToken).size());

  // Disconnecting forgets the token.
  EXPECT_EQ(post("/api/providers/gitlab/disconnect", member_)->status, 200);
  EXPECT_TRUE(sealed_tokens().empty());
  sqlite3_close(db);
  EXPECT_EQ(reports(member_).at("gitlab")["status"], "not_connected");
}

TEST_F(ConnectionRoutes, DisconnectAndTheCompanyWideEnableFollowTheirRules) {
  EXPECT_EQ(post("/api/providers/slack/disconnect", member_)->status, 200);
  EXPECT_EQ(reports(member_).at("slack")["status"], "not_connected");
  EXPECT_EQ(reports(admin_).at("slack")["status"], "ok");
  EXPECT_EQ(post("/api/providers/confluence/disconnect", member_)->status, 409);  // always on
  EXPECT_EQ(post("/api/providers/kapa/disconnect", member_)->status, 409);
  EXPECT_EQ(post("/api/providers/nope/disconnect", member_)->status, 404);
  EXPECT_EQ(post("/api/providers/BAD!/disconnect", member_)->status, 404);
  EXPECT_EQ(gateway_->client().Post("/api/providers/slack/disconnect")->status, 401);

  EXPECT_EQ(post("/api/providers/zoom-cx/enable", member_)->status, 403);
  EXPECT_EQ(reports(member_).at("zoom-cx")["status"], "not_connected");
  EXPECT_EQ(post("/api/providers/zoom-cx/enable", admin_)->status, 200);
  EXPECT_EQ(reports(member_).at("zoom-cx")["status"], "ok");  // for everyone
}

TEST_F(ConnectionRoutes, LogosComeInALightAndADarkVariantWithoutAToken) {
  auto http = gateway_->client();
  const auto light = http.Get("/assets/connector-zoom-cx.svg");
  const auto dark = http.Get("/assets/connector-zoom-cx-dark.svg");
  ASSERT_TRUE(light && dark);
  EXPECT_EQ(light->status, 200);
  EXPECT_EQ(dark->status, 200);
  EXPECT_EQ(light->get_header_value("Content-Type"), "image/svg+xml");
  EXPECT_NE(light->body.find(">ZC<"), std::string::npos);
  EXPECT_NE(light->body, dark->body);
  EXPECT_EQ(http.Get("/assets/connector-..%2Fx.svg")->status, 404);
  EXPECT_EQ(http.Get("/assets/connector-Slack.svg")->status, 404);
}

}  // namespace
}  // namespace orvia::gateway::testing
