/*
 * Checks which time-saving actions the gateway records for an app, by posting to /api/apps/actions
 * on a running gateway and then reading the app_actions table. SetUp lays out release files on
 * disk first and restarts the gateway afterwards, so that it starts with them in place. Requests
 * go through track and stored rows come back through recorded, which opens the database file
 * itself instead of asking the gateway.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "store/database.h"
#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

// The stream is a temporary, so the file is flushed and closed before the function returns and a
// gateway started next sees it whole.
void write_file(const std::filesystem::path& file, const json& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << content.dump();
}

// Builds a package.json whose declared actions sit under orvia.roiActions, each with a name and a
// label. The version should match the folder the file is written to.
json manifest(const std::string& version, const std::vector<std::string>& actions) {
  json list = json::array();
  for (const auto& name : actions) list.push_back({{"name", name}, {"label", "Label of " + name}});
  return {{"name", "@orvia-apps/x"}, {"version", version}, {"orvia", {{"roiActions", list}}}};
}

class AppActions : public ::testing::Test {
 protected:
  // The CDN stand-in as the front-end build leaves it: a release list and each version's manifest.
  void SetUp() override {
    const auto apps = gateway_.dir() / "cdn" / "apps";
    // Two entries are there to fail: no-manifest is released but gets no package.json below, and
    // escape has a version that climbs out of its own folder.
    write_file(apps / "releases.json", {{"apps",
                                         {{{"slug", "team-pulse"}, {"version", "2.0.1"}},
                                          {{"slug", "checklists"}, {"version", "3.1.0"}},
                                          {{"slug", "no-manifest"}, {"version", "1.0.0"}},
                                          {{"slug", "escape"}, {"version", ".."}}}}});
    write_file(apps / "team-pulse" / "2.0.1" / "package.json",
               manifest("2.0.1", {"checkin_submitted"}));
    // An older version stays on the CDN; only what the released one declares counts.
    write_file(apps / "team-pulse" / "2.0.0" / "package.json",
               manifest("2.0.0", {"checkin_submitted", "survey_sent"}));
    write_file(apps / "checklists" / "3.1.0" / "package.json",
               manifest("3.1.0", {"item_completed"}));
    // It really declares the action escaped, so the 422 expected for that case comes from refusing
    // the folder and not from a missing action.
    write_file(apps / "package.json", manifest("1.0.0", {"escaped"}));  // where escape/.. leads
    gateway_.restart();
    member_ = gateway_.sign_in(kMemberOid);
  }

  // Without an app the header is not sent at all, which is a different request from one with a
  // malformed id.
  httplib::Result track(const std::optional<std::string>& app, const std::string& action) {
    auto headers = bearer(member_);
    if (app) headers.emplace("X-Orvia-App", *app);
    return gateway_.client().Post("/api/apps/actions", headers, json{{"action", action}}.dump(),
                                  "application/json");
  }

  // Returns app and action pairs in the order they were stored. On the way it checks that each row
  // carries the signed-in member's oid, which the request body never names.
  std::vector<std::pair<std::string, std::string>> recorded() {
    auto db = store::Database::open(gateway_.db_path());
    EXPECT_TRUE(db);
    auto guard = (*db)->lock();
    auto rows = (*db)->prepare("SELECT app_id, action, oid FROM app_actions ORDER BY id");
    std::vector<std::pair<std::string, std::string>> out;
    while (rows.step()) {
      EXPECT_EQ(rows.text(2), kMemberOid);
      out.emplace_back(rows.text(0), rows.text(1));
    }
    return out;
  }

  RunningGateway gateway_;
  std::string member_;
};

TEST_F(AppActions, OnlyActionsTheReleasedAppDeclaresAreRecorded) {
  struct Case {
    std::optional<std::string> app;
    std::string action;
    int status;
    json recorded;  // null: an error answer
  };
  const std::vector<Case> cases = {
      {"team-pulse", "checkin_submitted", 200, true},
      {"checklists", "item_completed", 200, true},
      {"team-pulse", "survey_sent", 422, nullptr},     // declared by an older version only
      {"team-pulse", "item_completed", 422, nullptr},  // another app's action
      {"no-manifest", "checkin_submitted", 422, nullptr},
      {"escape", "escaped", 422, nullptr},  // its release entry names no safe folder
      {"unknown-app", "checkin_submitted", 422, nullptr},
      {std::nullopt, "checkin_submitted", 200, false},  // no app: nothing to attribute it to
      {"Team Pulse", "checkin_submitted", 200, false},  // an invalid id counts as none
      {"team-pulse", "Checkin-Submitted", 400, nullptr},
  };
  for (const auto& c : cases) {
    const auto answer = track(c.app, c.action);
    ASSERT_TRUE(answer);
    const auto body = json_of(answer);
    EXPECT_EQ(answer->status, c.status) << c.app.value_or("(none)") << " " << c.action;
    // A null in the table asks for an error text; true or false is compared with the recorded
    // flag, so a 200 that stored nothing is told apart from one that did.
    if (c.recorded.is_null()) {
      EXPECT_TRUE(body["error"].is_string()) << answer->body;
    } else {
      EXPECT_EQ(body["recorded"], c.recorded) << c.app.value_or("(none)") << " " << c.action;
    }
  }
  EXPECT_EQ(json_of(track("team-pulse", "survey_sent"))["error"],
            "action \"survey_sent\" is not declared by the released app team-pulse");
  using Rows = std::vector<std::pair<std::string, std::string>>;
  // Only the two cases marked true leave a row. The calls answered with 200 and recorded false
  // must not leave one, nor must the refused ones.
  EXPECT_EQ(recorded(),
            (Rows{{"team-pulse", "checkin_submitted"}, {"checklists", "item_completed"}}));
  // Sent without a token but otherwise like the first case, so only the missing sign-in explains
  // the 401.
  EXPECT_EQ(gateway_.client()
                .Post("/api/apps/actions", {{"X-Orvia-App", "team-pulse"}},
                      R"({"action":"checkin_submitted"})", "application/json")
                ->status,
            401);
}

TEST_F(AppActions, WithoutReleasesEveryActionOfAnAppIsRefused) {
  // Removes what SetUp wrote, release list included. The gateway must still start, and an action
  // that was accepted with the list in place is now refused.
  std::filesystem::remove_all(gateway_.dir() / "cdn" / "apps");
  gateway_.restart();
  member_ = gateway_.sign_in(kMemberOid);
  EXPECT_EQ(track("team-pulse", "checkin_submitted")->status, 422);
  EXPECT_TRUE(recorded().empty());
}

}  // namespace
}  // namespace orvia::gateway::testing
