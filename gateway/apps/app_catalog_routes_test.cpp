/*
 * Exercises the app catalog over HTTP against a running gateway with seeded apps and people. Three
 * sign-ins play the parts: ben_ owns most of the apps used, ada_ is the administrator and chiara_
 * is an ordinary colleague. Tests send requests through send and its shortcuts, then look at the
 * status, the returned JSON and often a second read by someone else. Expected counts and names
 * depend on the seed data, so a change there shows up here. Only the last test reaches into the
 * database directly, to change a connection's state.
 */
#include <gtest/gtest.h>

#include <set>

#include "store/database.h"
#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

constexpr const char* kChiaraOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03";
// Looked up in the directory test only; this person never signs in here.
constexpr const char* kDevOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c04";
// Seeded apps: Ben's private tracker, Ben's shared notes (Ada edits, Chiara views), Chiara's
// promoted template for everyone, and Ada's private scratchpad.
constexpr const char* kBenPrivate = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a11";
constexpr const char* kBenShared = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a12";
constexpr const char* kDealDesk = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a13";
constexpr const char* kAdaPrivate = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a16";
// A well-formed id that belongs to nothing, so it passes a check of its form and fails only at the
// lookup. The sharing test also uses it as the oid of someone the directory does not know.
constexpr const char* kNoSuchApp = "00000000-0000-4000-8000-000000000000";

class AppCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    ben_ = gateway_.sign_in(kMemberOid);
    ada_ = gateway_.sign_in(kAdminOid);
    chiara_ = gateway_.sign_in(kChiaraOid);
  }
  // A null body is sent as empty text, and GET sends none at all. A method other than the four
  // named goes out as DELETE, which may carry a body because taking back a signal needs its kind.
  httplib::Result send(const std::string& method, const std::string& token, const std::string& path,
                       const json& body = nullptr) {
    auto client = gateway_.client();
    const auto headers = bearer(token);
    const std::string text = body.is_null() ? "" : body.dump();
    if (method == "GET") return client.Get(path, headers);
    if (method == "POST") return client.Post(path, headers, text, "application/json");
    if (method == "PUT") return client.Put(path, headers, text, "application/json");
    if (method == "PATCH") return client.Patch(path, headers, text, "application/json");
    return client.Delete(path, headers, text, "application/json");
  }
  json list(const std::string& token, const std::string& scope) {
    auto answer = send("GET", token, "/api/apps?scope=" + scope);
    EXPECT_EQ(answer->status, 200) << scope;
    return json_of(answer)["apps"];
  }
  // A set ignores the order of the list and merges apps of the same name; use find with an id
  // where one particular app matters.
  static std::set<std::string> names(const json& apps) {
    std::set<std::string> out;
    for (const auto& app : apps) out.insert(app["name"].get<std::string>());
    return out;
  }
  // Gives null for an app that is not in the list, so tests check visibility with is_null instead
  // of failing on a missing entry.
  static json find(const json& apps, const std::string& id) {
    for (const auto& app : apps) {
      if (app["appId"] == id) return app;
    }
    return nullptr;
  }
  // The app belongs to whoever the token signs in and is always called Made here, so tests tell
  // their apps apart by the returned id.
  std::string create(const std::string& token, const json& files) {
    auto answer = send("POST", token, "/api/apps", {{"name", "Made here"}, {"files", files}});
    EXPECT_EQ(answer->status, 201) << answer->body;
    return json_of(answer)["appId"].get<std::string>();
  }
  // The smallest set of files the tests create an app from: a single index.html.
  static json page(const std::string& html = "<h1>hi</h1>") {
    return json::array({{{"path", "index.html"}, {"content", html}, {"encoding", "utf8"}}});
  }

  RunningGateway gateway_;
  std::string ben_, ada_, chiara_;
};

TEST_F(AppCatalog, EachScopeListsWhatTheCallerMaySeeWithTheirOwnMarks) {
  // Each scope is compared as a whole set, so an app that wrongly appears fails the test just as a
  // missing one does.
  EXPECT_EQ(names(list(ben_, "mine")),
            (std::set<std::string>{"Quarter Close Tracker", "Standup Notes"}));
  EXPECT_EQ(names(list(ben_, "shared")), std::set<std::string>{"Hiring Pipeline"});
  EXPECT_EQ(names(list(ben_, "templates")),
            (std::set<std::string>{"Deal Desk Calculator", "On-call Handover"}));
  EXPECT_EQ(names(list(ben_, "pinned")),
            (std::set<std::string>{"Deal Desk Calculator", "Request Desk"}));
  const auto org = list(ben_, "org");
  EXPECT_EQ(org.size(), 8u);  // the six platform apps and two apps shared with everyone
  EXPECT_TRUE(find(org, kAdaPrivate).is_null());

  const auto deal = find(org, kDealDesk);
  // The count covers everyone's use, while youSignalled and pinned are the caller's own. The check
  // on chiara_ below reads the same app to show the difference.
  EXPECT_EQ(deal["usesCount"], 2);
  EXPECT_EQ(deal["youSignalled"], true);
  EXPECT_EQ(deal["pinned"], true);
  EXPECT_EQ(deal["grantedTools"], 1);
  EXPECT_EQ(deal["versionLabel"], "2.1");
  EXPECT_EQ(deal["manifest"]["tools"], json::array({"sf_find"}));
  EXPECT_EQ(deal["promotion"]["promotedByName"], "Ada Lindqvist");
  // The number of people an app is shared with is kept out of the ordinary lists; the governance
  // test finds it there for this same app.
  EXPECT_FALSE(deal.contains("granteeCount"));
  // Marks are the caller's: Chiara neither pinned nor signalled it.
  const auto seen_by_chiara = find(list(chiara_, "org"), kDealDesk);
  EXPECT_EQ(seen_by_chiara["pinned"], false);
  EXPECT_EQ(seen_by_chiara["youSignalled"], false);

  // A scope that is not known is an error and not an empty list.
  EXPECT_EQ(send("GET", ben_, "/api/apps?scope=everything")->status, 400);
  EXPECT_EQ(gateway_.client().Get("/api/apps?scope=mine")->status, 401);
}

TEST_F(AppCatalog, CreatedAppsArePrivateVersionOneAndHiddenLikeMissingOnes) {
  const auto id = create(ben_, page());
  const auto mine = find(list(ben_, "mine"), id);
  EXPECT_EQ(mine["visibility"], "private");
  EXPECT_EQ(mine["latestVersion"], 1);
  EXPECT_EQ(mine["tier"], "artifact");

  // Every read of the record counts as a view, the owner's included.
  auto detail = json_of(send("GET", ben_, "/api/apps/" + id));
  EXPECT_EQ(detail["callerRole"], "owner");
  EXPECT_EQ(detail["app"]["viewCount"], 1);
  EXPECT_EQ(json_of(send("GET", ben_, "/api/apps/" + id))["app"]["viewCount"], 2);

  // A hidden app, an id nobody has and text that is no id must all give the same status and the
  // same message, so that a caller cannot learn from the answer which apps exist.
  for (const std::string& path : {"/api/apps/" + id, std::string("/api/apps/") + kNoSuchApp,
                                  std::string("/api/apps/not-a-uuid")}) {
    auto answer = send("GET", chiara_, path);
    EXPECT_EQ(answer->status, 404) << path;
    EXPECT_EQ(json_of(answer)["error"], "not found or no access") << path;
  }

  auto source = json_of(send("GET", ben_, "/api/apps/" + id + "/source?content=1"));
  EXPECT_EQ(
      source["files"],
      json::array({{{"path", "index.html"}, {"encoding", "utf8"}, {"content", "<h1>hi</h1>"}}}));
  // Without content=1 the source lists the files but leaves out what is in them.
  EXPECT_FALSE(
      json_of(send("GET", ben_, "/api/apps/" + id + "/source"))["files"][0].contains("content"));
  // The new app has only version 1, so asking for version 2 is a bad request even for the owner.
  EXPECT_EQ(send("GET", ben_, "/api/apps/" + id + "/source?version=2")->status, 400);
  EXPECT_EQ(json_of(send("GET", ben_, "/api/apps/" + id + "/versions"))["versions"][0]["version"],
            1);
}

TEST_F(AppCatalog, ManifestsKeepToolNamesTheModelFlagAndEditorsData) {
  struct Case {
    json manifest;
    int status;
    json stored;
  };
  // The first case shows an unknown key being dropped, the second shows missing tools and llm
  // being filled in with an empty list and false. The double braces around admins matter: they
  // make a JSON object, where single braces would make an array of two strings.
  const Case cases[] = {
      {{{"tools", {"jira_search", "sf_find"}}, {"llm", true}, {"extra", 1}},
       201,
       {{"tools", {"jira_search", "sf_find"}}, {"llm", true}}},
      {{{"data", {{"admins", "editors"}}}},
       201,
       {{"tools", json::array()}, {"llm", false}, {"data", {{"admins", "editors"}}}}},
      {{{"tools", {"Not A Tool"}}}, 400, nullptr},
      {{{"llm", "yes"}}, 400, nullptr},
      {{{"data", {{"admins", "everyone"}}}}, 400, nullptr},
      {json::array(), 400, nullptr},
  };
  for (const auto& c : cases) {
    auto answer = send("POST", ben_, "/api/apps",
                       {{"name", "With manifest"}, {"files", page()}, {"manifest", c.manifest}});
    // Stops the test on a wrong status, since the body read below has an app only when the create
    // succeeded.
    ASSERT_EQ(answer->status, c.status) << c.manifest.dump();
    if (c.status == 201) {
      EXPECT_EQ(json_of(answer)["app"]["manifest"], c.stored) << c.manifest.dump();
    }
  }
}

TEST_F(AppCatalog, EveryStoredPathIsCheckedAgainWhateverTheClientDid) {
  struct Case {
    std::string path;
    bool stored;
  };
  // The path with a zero byte is built with its length, 5, because a plain C string would end
  // after the letter a and test a harmless name.
  const Case cases[] = {
      {"assets/app.js", true},   {"a/../../x", false},    {"/etc/passwd", false},
      {"C:\\app.js", false},     {"d:/app.js", false},    {std::string("a\0.js", 5), false},
      {"line\nbreak.js", false}, {"./index.html", false},
  };
  for (const auto& c : cases) {
    // A good index.html goes along each time, so the second path alone decides whether the app is
    // accepted.
    const json files = {{{"path", "index.html"}, {"content", "<p>"}, {"encoding", "utf8"}},
                        {{"path", c.path}, {"content", "x"}, {"encoding", "utf8"}}};
    auto answer = send("POST", ben_, "/api/apps", {{"name", "Paths"}, {"files", files}});
    EXPECT_EQ(answer->status, c.stored ? 201 : 400) << c.path;
    if (!c.stored) {
      // The message quotes the path as JSON, so a line break or zero byte appears escaped in it.
      // Building the expected text with dump gives the same escapes.
      EXPECT_EQ(json_of(answer)["error"], "unsafe file path: " + json(c.path).dump()) << c.path;
    }
  }
  json many = json::array();
  for (int i = 0; i < 51; ++i) {
    many.push_back({{"path", "f" + std::to_string(i)}, {"content", ""}, {"encoding", "utf8"}});
  }
  EXPECT_EQ(send("POST", ben_, "/api/apps", {{"name", "Many"}, {"files", many}})->status, 400);
  // A name made only of spaces counts as no name; the files are good, so the name is what gets
  // refused.
  EXPECT_EQ(send("POST", ben_, "/api/apps", {{"name", "  "}, {"files", page()}})->status, 400);
  // Nothing refused was stored.
  EXPECT_EQ(names(list(ben_, "mine")).count("Many"), 0u);
}

TEST_F(AppCatalog, OnlyTheOwnerSharesAndEveryoneSeesAnAppOpenedToThem) {
  const auto id = create(ben_, page());
  // Ada edits Ben's shared notes but may not change who sees them; Chiara cannot see Ben's
  // new app at all.
  EXPECT_EQ(
      send("POST", ada_, std::string("/api/apps/") + kBenShared + "/share", {{"visibility", "org"}})
          ->status,
      403);
  EXPECT_EQ(send("POST", chiara_, "/api/apps/" + id + "/share", {{"visibility", "org"}})->status,
            404);

  ASSERT_EQ(send("POST", ben_, "/api/apps/" + id + "/share", {{"visibility", "org"}})->status, 200);
  EXPECT_FALSE(find(list(chiara_, "org"), id).is_null());
  EXPECT_EQ(json_of(send("GET", chiara_, "/api/apps/" + id))["callerRole"], "viewer");

  // Going back to private takes effect at once for someone who could open the app a moment ago.
  ASSERT_EQ(send("POST", ben_, "/api/apps/" + id + "/share", {{"visibility", "private"}})->status,
            200);
  EXPECT_EQ(send("GET", chiara_, "/api/apps/" + id)->status, 404);
  auto added = send("POST", ben_, "/api/apps/" + id + "/share",
                    {{"add", json::array({{{"oid", kChiaraOid}, {"role", "editor"}}})}});
  ASSERT_EQ(added->status, 200);
  // The answer to a share call already holds the new member list, with the name filled in from the
  // directory.
  EXPECT_EQ(json_of(added)["members"], json::array({{{"oid", kChiaraOid},
                                                     {"role", "editor"},
                                                     {"principalType", "user"},
                                                     {"name", "Chiara Rossi"}}}));
  EXPECT_FALSE(find(list(chiara_, "shared"), id).is_null());
  // An editor may rename the app but not delete it, and the refusal is 403 because the app is no
  // secret to them.
  EXPECT_EQ(send("PATCH", chiara_, "/api/apps/" + id, {{"name", "Renamed"}})->status, 200);
  EXPECT_EQ(send("DELETE", chiara_, "/api/apps/" + id)->status, 403);

  ASSERT_EQ(send("POST", ben_, "/api/apps/" + id + "/share", {{"isTemplate", true}})->status, 200);
  EXPECT_EQ(find(list(ben_, "mine"), id)["isTemplate"], true);
  // Removing takes plain oids, while adding takes objects with an oid and a role.
  ASSERT_EQ(
      send("POST", ben_, "/api/apps/" + id + "/share", {{"remove", json::array({kChiaraOid})}})
          ->status,
      200);
  EXPECT_EQ(send("GET", chiara_, "/api/apps/" + id)->status, 404);

  // In turn: no change named, an unknown visibility, a person who is not in the directory, a role
  // that cannot be handed out, and a flag that is not a boolean.
  for (const json& bad : {json::object(), json{{"visibility", "public"}},
                          json{{"add", json::array({{{"oid", kNoSuchApp}}})}},
                          json{{"add", json::array({{{"oid", kChiaraOid}, {"role", "owner"}}})}},
                          json{{"isTemplate", "yes"}}}) {
    EXPECT_EQ(send("POST", ben_, "/api/apps/" + id + "/share", bad)->status, 400) << bad.dump();
  }
  ASSERT_EQ(send("DELETE", ben_, "/api/apps/" + id)->status, 200);
  // After the delete even the former owner gets the answer for an app that does not exist.
  EXPECT_EQ(send("GET", ben_, "/api/apps/" + id)->status, 404);
}

TEST_F(AppCatalog, DetailChangesKeepTheNameAndDescriptionLimits) {
  const auto id = create(ben_, page());
  struct Case {
    json change;
    int status;
    json name;  // as stored afterwards
  };
  // Characters, not bytes: 120 two-byte letters fit.
  std::string accented;
  // Each of these letters takes two bytes in UTF-8, so the name is 240 bytes long but 120
  // characters, right at the limit.
  for (int i = 0; i < 120; ++i) accented += "\xc3\xa9";
  // Names are trimmed before they are measured: 120 letters and three spaces make 123 characters,
  // yet they fit, while 121 letters do not. Descriptions go up to 2000 characters and, unlike
  // names, may be empty. A null in the name column means the name is not checked for that case.
  const Case cases[] = {
      {{{"name", "  Renamed  "}}, 200, "Renamed"},
      {{{"name", std::string(120, 'n') + "   "}}, 200, std::string(120, 'n')},
      {{{"name", std::string(121, 'n')}}, 400, nullptr},
      {{{"name", accented}}, 200, accented},
      {{{"name", "   "}}, 400, nullptr},
      {{{"name", ""}}, 400, nullptr},
      {{{"name", 7}}, 400, nullptr},
      {{{"description", std::string(2000, 'd')}}, 200, nullptr},
      {{{"description", std::string(2001, 'd')}}, 400, nullptr},
      {{{"description", ""}}, 200, nullptr},
  };
  // The cases run in order on one app, so what is stored at the end comes from the last accepted
  // change of each field.
  for (const auto& c : cases) {
    auto answer = send("PATCH", ben_, "/api/apps/" + id, c.change);
    EXPECT_EQ(answer->status, c.status) << c.change.dump();
    if (!c.name.is_null()) {
      EXPECT_EQ(json_of(answer)["app"]["name"], c.name);
    }
  }
  // The last accepted description was the empty one, which must replace the 2000 letters before it
  // and not be taken for no change.
  EXPECT_EQ(json_of(send("GET", ben_, "/api/apps/" + id))["app"]["description"], "");

  // Editors change details but only the owner removes the app.
  const std::string shared = std::string("/api/apps/") + kBenShared;
  EXPECT_EQ(send("PATCH", ada_, shared, {{"description", "By Ada"}})->status, 200);
  EXPECT_EQ(send("PATCH", chiara_, shared, {{"description", "By Chiara"}})->status, 403);
  EXPECT_EQ(send("DELETE", ada_, shared)->status, 403);
  EXPECT_EQ(send("DELETE", chiara_, shared)->status, 403);
  EXPECT_EQ(send("DELETE", ben_, shared)->status, 200);
}

TEST_F(AppCatalog, PinsSignalsAndReportsAreTheCallersOwn) {
  const std::string deal = std::string("/api/apps/") + kDealDesk;
  // The seed data has this app pinned for ben_ but not for chiara_, so the removal and the new pin
  // below both change something.
  ASSERT_EQ(send("DELETE", ben_, deal + "/pin")->status, 200);
  EXPECT_TRUE(find(list(ben_, "pinned"), kDealDesk).is_null());
  ASSERT_EQ(send("PUT", chiara_, deal + "/pin")->status, 200);
  EXPECT_FALSE(find(list(chiara_, "pinned"), kDealDesk).is_null());

  // Saying it is not for you takes back the use you had recorded, and the other way round.
  auto answer = send("POST", ben_, deal + "/signal", {{"kind", "not_for_me"}});
  // The seeded count is 2 and includes ben_. Switching to not_for_me lowers it to 1, switching
  // back to uses raises it to 2, and deleting that signal leaves 1 with neither mark set.
  EXPECT_EQ(json_of(answer), (json{{"usesCount", 1}, {"youSignalled", false}, {"notForMe", true}}));
  answer = send("POST", ben_, deal + "/signal", {{"kind", "uses"}});
  EXPECT_EQ(json_of(answer), (json{{"usesCount", 2}, {"youSignalled", true}, {"notForMe", false}}));
  answer = send("DELETE", ben_, deal + "/signal", {{"kind", "uses"}});
  EXPECT_EQ(json_of(answer),
            (json{{"usesCount", 1}, {"youSignalled", false}, {"notForMe", false}}));
  EXPECT_EQ(send("POST", ben_, deal + "/signal", {{"kind", "love"}})->status, 400);

  EXPECT_EQ(
      send("POST", ben_, deal + "/report", {{"reason", "numbers_wrong"}, {"note", "Q3"}})->status,
      201);
  EXPECT_EQ(send("POST", ben_, deal + "/report", {{"reason", "ugly"}})->status, 400);

  // The bodies below are valid, so the 404 comes from the app being hidden and not from what was
  // sent.
  const std::string hidden = std::string("/api/apps/") + kAdaPrivate;
  EXPECT_EQ(send("PUT", ben_, hidden + "/pin")->status, 404);
  EXPECT_EQ(send("POST", ben_, hidden + "/signal", {{"kind", "uses"}})->status, 404);
  EXPECT_EQ(send("POST", ben_, hidden + "/report", {{"reason", "out_of_date"}})->status, 404);
}

TEST_F(AppCatalog, GovernanceListsEveryAppForAdministratorsOnly) {
  auto inventory = send("GET", ada_, "/api/apps/governance");
  ASSERT_EQ(inventory->status, 200);
  const auto apps = json_of(inventory)["apps"];
  // Covers the whole seed, private apps of other people included, which no scope of the ordinary
  // list shows to ada_.
  EXPECT_EQ(apps.size(), 12u);
  EXPECT_FALSE(find(apps, kBenPrivate).is_null());
  EXPECT_EQ(find(apps, kDealDesk)["granteeCount"], 2);

  auto refused = send("GET", ben_, "/api/apps/governance");
  // The refusal looks like a missing app and does not mention that administrator rights are
  // needed.
  EXPECT_EQ(refused->status, 404);
  EXPECT_EQ(json_of(refused)["error"], "not found or no access");
  // Seeing the inventory does not open the apps themselves.
  EXPECT_EQ(send("GET", ada_, std::string("/api/apps/") + kBenPrivate)->status, 404);
}

TEST_F(AppCatalog, MakingATemplateYoursCopiesItsLatestFilesIntoAPrivateApp) {
  auto copied = send("POST", ben_, "/api/apps", {{"fromTemplate", kDealDesk}});
  ASSERT_EQ(copied->status, 201);
  const auto copy = json_of(copied)["app"];
  // The copy is an app of its own with a new id and the caller as owner. It starts out private and
  // is not a template, although its source is both open to everyone and a template.
  EXPECT_NE(copy["appId"], kDealDesk);
  EXPECT_EQ(copy["ownerOid"], kMemberOid);
  EXPECT_EQ(copy["visibility"], "private");
  EXPECT_EQ(copy["isTemplate"], false);
  EXPECT_EQ(copy["manifest"]["tools"], json::array({"sf_find"}));
  const auto copy_files = json_of(send(
      "GET", ben_, "/api/apps/" + copy["appId"].get<std::string>() + "/source?content=1"))["files"];
  const auto original_files = json_of(
      send("GET", ben_, std::string("/api/apps/") + kDealDesk + "/source?content=1"))["files"];
  // Both reads ask for content, so this compares the text of the files and not just their paths.
  EXPECT_EQ(copy_files, original_files);

  // Only templates the caller can see can be copied.
  EXPECT_EQ(send("POST", ben_, "/api/apps", {{"fromTemplate", kAdaPrivate}})->status, 404);
  // ada_ can edit this app, but it is not a template, and being able to open it is not enough to
  // copy it.
  EXPECT_EQ(send("POST", ada_, "/api/apps", {{"fromTemplate", kBenShared}})->status, 404);
}

TEST_F(AppCatalog, DirectoryLookupNeedsTheCallersMicrosoftConnection) {
  const auto lookup = [&](const json& args) {
    return send("POST", ben_, "/api/tools/ms_directory_lookup", {{"arguments", args}});
  };
  // A query answers with a list under value, while a userId below answers with the one person
  // directly.
  auto found = json_of(lookup({{"query", "chiara"}}))["result"]["value"];
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["id"], kChiaraOid);
  EXPECT_EQ(found[0]["displayName"], "Chiara Rossi");
  // The percent sign is searched for as an ordinary character. Taken as an SQL wildcard it would
  // match everyone instead of no one.
  EXPECT_EQ(json_of(lookup({{"query", "%"}}))["result"]["value"].size(), 0u);
  EXPECT_EQ(json_of(lookup({{"userId", kDevOid}}))["result"]["jobTitle"], "Account Executive");
  // Someone who has left gives a null result where a current colleague gives a record.
  EXPECT_TRUE(json_of(lookup({{"userId", kDepartedOid}}))["result"].is_null());
  EXPECT_EQ(lookup(json::object())->status, 400);

  {
    // The braces matter: the lock and this second connection are released at the end of the block,
    // before the gateway gets its next request.
    auto db = store::Database::open(gateway_.db_path());
    ASSERT_TRUE(db);
    auto guard = (*db)->lock();
    (*db)
        ->prepare(
            "UPDATE connections SET status = 'not_connected' WHERE name = 'microsoft' AND oid = ?")
        .bind(1, kMemberOid)
        .run();
  }
  // The same query succeeded above and the gateway was not restarted, so the 403 shows that the
  // stored connection status is looked at on later calls too.
  auto refused = lookup({{"query", "chiara"}});
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(json_of(refused)["error"], "Microsoft 365 is not connected");
}

}  // namespace
}  // namespace orvia::gateway::testing
