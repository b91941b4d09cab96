/*
 * Exercises drafts over HTTP, through the draft routes and through the apps_publish_artifact and
 * apps_get_source tools. One test follows a single app from creation through saving, publishing
 * and discarding; the others check who may touch a draft, which source each caller reads, and
 * which tool arguments are refused. Many steps build on the ones before them, since revision
 * numbers, version numbers and the last editor depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <regex>

#include "apps/app_test_calls.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

class AppDrafts : public AppRoutesTest {
 protected:
  httplib::Result publish(const std::string& token, json args) {
    return calls_.tool(token, "apps_publish_artifact", std::move(args));
  }
};

TEST_F(AppDrafts, EachSaveCountsARevisionAndPublishingMakesTheNextVersion) {
  const auto app = calls_.create(ben_, one_page("<h1>v1</h1>"));
  const std::string path = "/api/apps/" + app;
  // For an owner has_draft is present and false; the viewer case further down expects it to be
  // absent.
  EXPECT_EQ(calls_.detail(ben_, app)["app"]["has_draft"], false);
  auto missing = calls_.send("GET", ben_, path + "/draft/source");
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(json_of(missing)["error"], "this app has no draft");

  // write_draft hands back the revision it made. The first save is 1, and the patch and the delete
  // that follow add one each, which gives 3 by the end of this block.
  EXPECT_EQ(calls_.write_draft(ben_, app,
                               {utf8_file("index.html", "<h1>v2</h1>"), utf8_file("app.js", "1;")}),
            1);
  // A patch starts from the draft, not from the published files.
  auto patched = publish(ben_, {{"app_id", app}, {"patch_files", {utf8_file("app.js", "2;")}}});
  ASSERT_EQ(patched->status, 200) << patched->body;
  EXPECT_EQ(json_of(patched)["result"], (json{{"appId", app}, {"draftRevision", 2}}));
  auto deleted = publish(ben_, {{"app_id", app}, {"delete_paths", {"app.js"}}});
  EXPECT_EQ(json_of(deleted)["result"]["draftRevision"], 3);

  const auto detail = calls_.detail(ben_, app)["app"];
  EXPECT_EQ(detail["has_draft"], true);
  EXPECT_EQ(detail["draft_revision"], 3);
  EXPECT_EQ(detail["draft_updated_by"], kMemberOid);
  EXPECT_TRUE(detail["draft_updated_at"].is_string());
  // Three saves have left the published version number alone.
  EXPECT_EQ(detail["latestVersion"], 1);

  auto draft = json_of(calls_.send("GET", ben_, path + "/draft/source?content=1"));
  // The revision's base carries a random key of its own.
  EXPECT_TRUE(std::regex_match(
      draft["cdnBase"].get<std::string>(),
      std::regex(artifact_origin() + "/apps/" + app + "/draft/r3/[A-Za-z0-9_-]{22}/")))
      << draft["cdnBase"];
  // cdnBase has a random part, so it is matched by pattern above and removed here to let the rest
  // be compared exactly.
  draft.erase("cdnBase");
  // Only index.html is left: app.js came with revision 1, changed in 2 and was deleted in 3.
  // version is the published one, still 1.
  EXPECT_EQ(draft, (json{{"version", 1},
                         {"draftRevision", 3},
                         {"entryPath", "index.html"},
                         {"files", {utf8_file("index.html", "<h1>v2</h1>")}}}));
  // Everyone else still opens version 1.
  const auto published = json_of(calls_.send("GET", ben_, path + "/source?content=1"));
  EXPECT_TRUE(
      std::regex_match(published["cdnBase"].get<std::string>(),
                       std::regex(artifact_origin() + "/apps/" + app + "/v1/[A-Za-z0-9_-]{22}/")))
      << published["cdnBase"];
  EXPECT_EQ(published["files"], one_page("<h1>v1</h1>"));

  auto made = calls_.send("POST", ben_, path + "/draft/publish");
  ASSERT_EQ(made->status, 201) << made->body;
  EXPECT_EQ(json_of(made)["version"], 2);
  EXPECT_EQ(json_of(made)["app"]["latestVersion"], 2);
  // Publishing uses the draft up, which is why reading or publishing it again below gives 404.
  EXPECT_EQ(json_of(made)["app"]["has_draft"], false);
  const auto latest = json_of(calls_.send("GET", ben_, path + "/source?content=1"));
  EXPECT_EQ(latest["version"], 2);
  EXPECT_EQ(latest["files"], one_page("<h1>v2</h1>"));
  const auto versions = json_of(calls_.send("GET", ben_, path + "/versions"))["versions"];
  ASSERT_EQ(versions.size(), 2u);
  // Versions are listed newest first.
  EXPECT_EQ(versions[0]["version"], 2);
  EXPECT_EQ(versions[0]["createdByOid"], kMemberOid);
  EXPECT_EQ(calls_.send("GET", ben_, path + "/draft/source")->status, 404);
  EXPECT_EQ(calls_.send("POST", ben_, path + "/draft/publish")->status, 404);

  // A new draft counts from 1 again; throwing it away leaves the versions as they were, and
  // throwing away what is already gone is no error.
  EXPECT_EQ(calls_.write_draft(ben_, app, one_page("<h1>v3?</h1>")), 1);
  EXPECT_EQ(calls_.send("DELETE", ben_, path + "/draft")->status, 200);
  EXPECT_EQ(calls_.detail(ben_, app)["app"]["has_draft"], false);
  // Without a draft the revision field is left out, not null.
  EXPECT_FALSE(calls_.detail(ben_, app)["app"].contains("draft_revision"));
  EXPECT_EQ(calls_.send("DELETE", ben_, path + "/draft")->status, 200);
  EXPECT_EQ(calls_.detail(ben_, app)["app"]["latestVersion"], 2);

  // The tool publishes too, and only a draft that exists.
  EXPECT_EQ(calls_.write_draft(ben_, app, one_page("<h1>v3</h1>")), 1);
  auto by_tool = publish(ben_, {{"app_id", app}, {"from_draft", true}});
  ASSERT_EQ(by_tool->status, 200) << by_tool->body;
  // The number is 3 because the draft thrown away above never took one.
  EXPECT_EQ(json_of(by_tool)["result"], (json{{"appId", app}, {"version", 3}}));
  auto again = publish(ben_, {{"app_id", app}, {"from_draft", true}});
  EXPECT_EQ(again->status, 404);
  EXPECT_EQ(json_of(again)["error"], "this app has no draft");
}

TEST_F(AppDrafts, OnlyOwnersAndEditorsSeeOrChangeADraft) {
  const std::string path = std::string("/api/apps/") + kBenSharedApp;
  struct Case {
    const char* who;
    std::string token;
    int write, read, discard;  // publishing is refused alike
  };
  // The order matters: the owner saves first and the editor second, so the two accepted writes end
  // at revision 2 under the editor's name. A viewer can see the app and gets 403; someone without
  // access gets 404, as for an app that does not exist.
  const Case cases[] = {
      {"owner", ben_, 200, 200, 200},
      {"editor", ada_, 200, 200, 200},
      {"viewer", chiara_, 403, 403, 403},
      {"nobody", dev_, 404, 404, 404},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        publish(c.token, {{"app_id", kBenSharedApp}, {"files", one_page("<p>mine</p>")}})->status,
        c.write)
        << c.who;
    EXPECT_EQ(calls_.send("GET", c.token, path + "/draft/source")->status, c.read) << c.who;
  }
  // Ada saved last: the draft names her.
  EXPECT_EQ(calls_.detail(ben_, kBenSharedApp)["app"]["draft_updated_by"], kAdminOid);
  EXPECT_EQ(calls_.detail(ben_, kBenSharedApp)["app"]["draft_revision"], 2);
  // A viewer's detail does not even say whether there is a draft.
  EXPECT_FALSE(calls_.detail(chiara_, kBenSharedApp)["app"].contains("has_draft"));

  for (const auto& c : cases) {
    // Callers who are allowed are skipped, since their publish or discard would remove the draft
    // that has to survive until the checks below.
    if (c.discard == 200) continue;
    EXPECT_EQ(calls_.send("POST", c.token, path + "/draft/publish")->status, c.discard) << c.who;
    EXPECT_EQ(calls_.send("DELETE", c.token, path + "/draft")->status, c.discard) << c.who;
  }
  EXPECT_EQ(calls_.detail(ben_, kBenSharedApp)["app"]["has_draft"], true);
  auto published = calls_.send("POST", ada_, path + "/draft/publish");
  ASSERT_EQ(published->status, 201);
  const auto versions = json_of(calls_.send("GET", ben_, path + "/versions"))["versions"];
  // The app came with version 1, so its first published draft is 2.
  EXPECT_EQ(versions[0]["version"], 2);
  EXPECT_EQ(versions[0]["createdByOid"], kAdminOid);
}

TEST_F(AppDrafts, TheToolsReadSourcesAsTheCallerMaySeeThem) {
  // args is taken by value so that the app id can be added without touching the caller's object.
  const auto get_source = [&](const std::string& token, json args) {
    args["app_id"] = kBenSharedApp;
    return calls_.tool(token, "apps_get_source", args);
  };
  ASSERT_EQ(calls_.write_draft(ada_, kBenSharedApp, one_page("<p>draft</p>")), 1);

  // An editor reads the draft they would change next; a viewer the published version.
  const auto editor = json_of(get_source(ada_, json::object()))["result"];
  EXPECT_EQ(editor["name"], "Standup Notes");
  EXPECT_EQ(editor["manifest"], (json{{"tools", json::array()}, {"llm", false}}));
  EXPECT_EQ(editor["latestVersion"], 1);
  EXPECT_EQ(editor["draftRevision"], 1);
  EXPECT_EQ(editor["files"], one_page("<p>draft</p>"));
  const auto viewer = json_of(get_source(chiara_, json::object()))["result"];
  EXPECT_FALSE(viewer.contains("draftRevision"));
  EXPECT_EQ(viewer["version"], 1);
  EXPECT_EQ(viewer["files"][0]["content"].get<std::string>().find("<h1>Standup Notes</h1>") !=
                std::string::npos,
            true);
  // Naming a version takes an editor past the draft to the published files, the same ones the
  // viewer gets by default.
  EXPECT_EQ(json_of(get_source(ada_, {{"version", 1}}))["result"]["files"], viewer["files"]);

  struct Case {
    std::string token;
    json args;
    int status;
  };
  // Asking for the draft without the right is 403, an app out of reach or a version not yet made
  // is 404, and a version sent as a string or together with draft is 400.
  const Case refused[] = {
      {chiara_, {{"draft", true}}, 403},
      {dev_, json::object(), 404},
      {ada_, {{"version", 2}}, 404},
      {ada_, {{"version", "1"}}, 400},
      {ada_, {{"version", 1}, {"draft", true}}, 400},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(get_source(c.token, c.args)->status, c.status) << c.args.dump();
  }
  // An app id that is not a string is a malformed request, unlike a well-formed one that matches
  // no app.
  EXPECT_EQ(calls_.tool(ben_, "apps_get_source", {{"app_id", 7}})->status, 400);
  EXPECT_EQ(calls_.tool(ben_, "apps_get_source", {{"app_id", kNoSuchApp}})->status, 404);
}

TEST_F(AppDrafts, TheToolKeepsTheCreationRulesAndStoresNothingItRefuses) {
  const auto app = calls_.create(ben_, one_page("<p>one</p>"));
  json fifty = json::array();
  // f0.js to f49.js make fifty files; patched onto an app that already has index.html they come to
  // 51, one above the limit of 50.
  for (int i = 0; i < 50; ++i) fifty.push_back(utf8_file("f" + std::to_string(i) + ".js", ""));
  struct Case {
    json args;
    std::string error;
  };
  // With no draft yet, a patch or delete starts from the published files, here index.html alone,
  // so deleting it would leave none. Paths are quoted as JSON strings in the errors, which is why
  // C:\app.js comes back with its backslash doubled.
  const Case cases[] = {
      {{{"files", {utf8_file("a/../../x", "")}}}, "unsafe file path: \"a/../../x\""},
      {{{"patch_files", {utf8_file("/etc/passwd", "")}}}, "unsafe file path: \"/etc/passwd\""},
      {{{"patch_files", {utf8_file("C:\\app.js", "")}}}, "unsafe file path: \"C:\\\\app.js\""},
      {{{"delete_paths", {"a/../index.html"}}}, "unsafe file path: \"a/../index.html\""},
      {{{"delete_paths", {"missing.js"}}}, "no such file: \"missing.js\""},
      {{{"delete_paths", {"index.html"}}}, "an app holds at least one file"},
      {{{"patch_files", fifty}}, "an app holds at most 50 files"},
      {{{"files", json::array()}}, "files must be a non-empty array"},
      {{{"files", one_page("<p>")}, {"from_draft", true}},
       "send one of files, patch_files and delete_paths, or from_draft"},
      {json::object(), "send one of files, patch_files and delete_paths, or from_draft"},
      {{{"from_draft", "yes"}}, "from_draft must be a boolean"},
  };
  for (const auto& c : cases) {
    json args = c.args;
    args["app_id"] = app;
    auto answer = publish(ben_, args);
    EXPECT_EQ(answer->status, 400) << c.args.dump();
    EXPECT_EQ(json_of(answer)["error"], c.error) << c.args.dump();
  }
  // None of the refusals above may have left a draft behind.
  EXPECT_EQ(calls_.detail(ben_, app)["app"]["has_draft"], false);
  EXPECT_EQ(publish(ben_, {{"app_id", kNoSuchApp}, {"files", one_page("<p>")}})->status, 404);
  EXPECT_EQ(publish(ada_, {{"app_id", kPlatformApp}, {"files", one_page("<p>")}})->status, 400);

  // Without an app id the tool creates one, as POST /api/apps does; its files may be far larger
  // than an ordinary request body.
  const std::string large(200 * 1024, 'x');
  auto created = publish(chiara_, {{"name", "  Built in chat "},
                                   {"files", {utf8_file("index.html", large)}},
                                   {"manifest", {{"llm", true}}}});
  ASSERT_EQ(created->status, 200) << created->body;
  const auto made = json_of(created)["result"];
  // A new app gets version 1 straight away, with no draft to publish first.
  EXPECT_EQ(made["version"], 1);
  const auto detail = calls_.detail(chiara_, made["appId"].get<std::string>());
  EXPECT_EQ(detail["callerRole"], "owner");
  EXPECT_EQ(detail["app"]["name"], "Built in chat");
  EXPECT_EQ(detail["app"]["visibility"], "private");
  EXPECT_EQ(detail["manifest"]["llm"], true);
  // The name is trimmed, as seen above, so a single space counts as no name at all.
  EXPECT_EQ(publish(chiara_, {{"name", " "}, {"files", one_page("<p>")}})->status, 400);
}

}  // namespace
}  // namespace orvia::gateway::testing
