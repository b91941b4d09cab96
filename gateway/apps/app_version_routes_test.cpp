/*
 * Tests the version routes over HTTP: what a restore adds, what it leaves alone, which inputs it
 * refuses and who may call it. The fixture's two helpers read a version's files and post a
 * restore, so the tests can compare file sets before and after.
 */
#include <gtest/gtest.h>

#include <regex>

#include "apps/app_test_calls.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

class AppVersions : public AppRoutesTest {
 protected:
  json files_of(const std::string& token, const std::string& app, int version) {
    return json_of(calls_.send(
        "GET", token,
        "/api/apps/" + app + "/source?content=1&version=" + std::to_string(version)))["files"];
  }
  // Takes from as raw JSON so that tests can send wrong types as well as numbers.
  httplib::Result restore(const std::string& token, const std::string& app, const json& from) {
    return calls_.send("POST", token, "/api/apps/" + app + "/versions", {{"fromVersion", from}});
  }
};

TEST_F(AppVersions, RestoringAddsThatVersionsFilesAsTheNextVersionAndKeepsTheDraft) {
  const auto app = calls_.create(ben_, one_page("<p>one</p>"));
  calls_.write_draft(ben_, app, one_page("<p>two</p>"));
  ASSERT_EQ(calls_.send("POST", ben_, "/api/apps/" + app + "/draft/publish")->status, 201);
  // This draft is left unpublished on purpose: the restore below must not consume it. Creating
  // made version 1 and publishing made version 2, so the restore has to answer 3.
  calls_.write_draft(ben_, app, one_page("<p>three?</p>"));

  auto restored = restore(ben_, app, 1);
  ASSERT_EQ(restored->status, 201) << restored->body;
  EXPECT_EQ(json_of(restored)["version"], 3);
  EXPECT_EQ(json_of(restored)["app"]["latestVersion"], 3);
  EXPECT_EQ(json_of(restored)["app"]["has_draft"], true);
  EXPECT_EQ(files_of(ben_, app, 3), one_page("<p>one</p>"));
  EXPECT_EQ(files_of(ben_, app, 2), one_page("<p>two</p>"));
  // With no version parameter the route falls back to the latest, which is now the restored copy.
  const auto source = json_of(calls_.send("GET", ben_, "/api/apps/" + app + "/source"));
  EXPECT_EQ(source["version"], 3);
  // The restored copy is served under a key of its own, not version 1's.
  const std::regex keyed(artifact_origin() + "/apps/" + app + "/v([0-9]+)/([A-Za-z0-9_-]{22})/");
  const auto restored_base = source["cdnBase"].get<std::string>();
  const auto first_base =
      json_of(calls_.send("GET", ben_, "/api/apps/" + app + "/source?version=1"))["cdnBase"]
          .get<std::string>();
  std::smatch restored_match, first_match;
  ASSERT_TRUE(std::regex_match(restored_base, restored_match, keyed)) << restored_base;
  ASSERT_TRUE(std::regex_match(first_base, first_match, keyed)) << first_base;
  EXPECT_EQ(restored_match[1], "3");
  EXPECT_EQ(first_match[1], "1");
  EXPECT_NE(restored_match[2], first_match[2]);

  // Below the range, above it (the latest is 3), a numeric string, a fraction and null. The count
  // after the loop shows that no refused call saved a version.
  for (const json& from : {json(0), json(4), json("1"), json(1.5), json(nullptr)}) {
    auto refused = restore(ben_, app, from);
    EXPECT_EQ(refused->status, 400) << from.dump();
    EXPECT_EQ(json_of(refused)["error"], "fromVersion must be a saved version");
  }
  EXPECT_EQ(json_of(calls_.send("GET", ben_, "/api/apps/" + app + "/versions"))["versions"].size(),
            3u);
}

TEST_F(AppVersions, EditorsRestoreAndEachVersionNamesWhoMadeIt) {
  struct Case {
    const char* who;
    std::string token;
    int status;
  };
  const Case cases[] = {
      {"viewer", chiara_, 403}, {"nobody", dev_, 404}, {"editor", ada_, 201}, {"owner", ben_, 201}};
  // The order matters: the two refused calls add nothing, then the editor's restore makes version
  // 2 and the owner's makes version 3.
  for (const auto& c : cases) {
    EXPECT_EQ(restore(c.token, kBenSharedApp, 1)->status, c.status) << c.who;
  }
  const auto versions = json_of(calls_.send(
      "GET", chiara_, std::string("/api/apps/") + kBenSharedApp + "/versions"))["versions"];
  ASSERT_EQ(versions.size(), 3u);
  // The editor's restore is the middle of three, so it sits at index 1 whichever way the list is
  // sorted. Restored versions carry the oid of whoever restored them, not of the first author.
  EXPECT_EQ(versions[0]["createdByOid"], kMemberOid);
  EXPECT_EQ(versions[1]["createdByOid"], kAdminOid);
  EXPECT_EQ(versions[2]["createdByOid"], kMemberOid);
  EXPECT_TRUE(versions[1]["createdAt"].is_string());
}

}  // namespace
}  // namespace orvia::gateway::testing
