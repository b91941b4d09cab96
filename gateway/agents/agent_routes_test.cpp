/*
 * Drives the agent routes as two signed-in callers, member_ and admin_, and checks the status
 * codes and JSON they get back. Cases that change agents create them first and then build on their
 * own earlier requests, so the order of calls within a case matters, above all where versions are
 * counted. Between them they cover how fields are normalised, how drafts are saved, reverted and
 * published, which status changes are allowed, and what one user sees of another's agents.
 */
#include <gtest/gtest.h>

#include "agents/testing/agents_api.h"

namespace orvia::gateway::agents::testing {
namespace {

class AgentRoutes : public AgentsSuite {
 protected:
  // Takes the id from a create answer; `rest` is the part after it, such as "/draft".
  static std::string path(const json& agent, const std::string& rest = "") {
    return "/chat/agents/" + agent["id"].get<std::string>() + rest;
  }
};

TEST_F(AgentRoutes, AFreshDatabaseShowsALiveGallery) {
  const auto list = member_->get("/chat/agents");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body["autonomyRelaxed"], false);
  std::map<std::string, json> by_name;
  for (const auto& agent : list.body["agents"]) {
    // Keeps only agents with this id prefix, so others in the list cannot upset the count below.
    if (agent["id"].get<std::string>().starts_with("5eed0000-")) by_name[agent["name"]] = agent;
  }
  // Has to stop the test on failure, because by_name[...] below would quietly insert an empty
  // entry for a missing name.
  ASSERT_EQ(by_name.size(), 5u) << list.text;
  EXPECT_EQ(by_name["Weekly Jira digest"]["status"], "published");
  EXPECT_EQ(by_name["Release notes helper"]["status"], "draft");
  EXPECT_EQ(by_name["Escalation watcher"]["status"], "suspended");
  // A published agent whose draft renames it keeps its published name on the record.
  EXPECT_EQ(by_name["Standup notes"]["draft"]["name"], "Daily standup brief");
  EXPECT_EQ(by_name["Account brief"]["inputSchema"]["required"], json({"account", "depth"}));
  EXPECT_TRUE(by_name["Weekly Jira digest"]["publishedRevisionId"].is_string());
}

TEST_F(AgentRoutes, CreateStoresNormalisedFieldsAndRefusesBadOnes) {
  const auto agent = member_->create({{"name", "  Month-end close  "},
                                      {"description", "   "},
                                      {"departments", {"sales", "finance", "sales"}},
                                      {"tags", {"Month-End", "month end", "MONTH_END", "Ops"}},
                                      {"triggerKind", "manual"},
                                      {"scheduleCron", "0 8 * * 1"}});
  EXPECT_EQ(agent["name"], "Month-end close");
  // A description of nothing but spaces is stored as null, not as an empty string.
  EXPECT_TRUE(agent["description"].is_null());
  // Sorted, with the repeated "sales" dropped.
  EXPECT_EQ(agent["departments"], json({"finance", "sales"}));
  // The first three spellings are one tag, and the one sent first is kept.
  EXPECT_EQ(agent["tags"], json({"Month-End", "Ops"}));
  EXPECT_TRUE(agent["scheduleCron"].is_null());  // kept only for a schedule
  EXPECT_EQ(agent["status"], "draft");
  EXPECT_EQ(agent["version"], 1);
  EXPECT_TRUE(agent["draft"].is_null());

  // Pairs a bad body with the field its 400 must name. The last entry fails because "owner" is not
  // a writable field at all; the others are known fields with values that are refused.
  const std::pair<json, const char*> refused[] = {
      {{{"name", " "}}, "name"},
      {{{"name", std::string(121, 'x')}}, "name"},
      {{{"approvalMode", "never"}}, "approvalMode"},
      {{{"visibility", "team"}}, "visibility"},
      {{{"departments", {"astrology"}}}, "departments"},
      {{{"tags", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}}}, "tags"},
      {{{"tags", {std::string(33, 't')}}}, "tags"},
      {{{"toolScope", {{"mode", "selected"}, {"names", {"a", "a"}}}}}, "toolScope"},
      {{{"toolScope", {{"mode", "all"}, {"names", {"a"}}}}}, "toolScope"},
      {{{"scheduleCron", "every monday"}}, "scheduleCron"},
      {{{"iconImageId", "not-a-uuid"}}, "iconImageId"},
      {{{"owner", "someone"}}, "owner"},
  };
  for (const auto& [fields, field] : refused) {
    json body = fields;
    // Supplies a good name where the entry has none, so the field under test is the only thing
    // wrong with the body.
    if (!body.contains("name")) body["name"] = "Agent";
    const auto answer = member_->post("/chat/agents", body);
    EXPECT_EQ(answer.status, 400) << body.dump();
    EXPECT_EQ(answer.body["field"], field) << answer.text;
  }
}

TEST_F(AgentRoutes, DraftWritesBumpTheVersionAndPublishComparesCanonically) {
  const auto agent =
      member_->create({{"instructions", "Summarise the week."}, {"status", "published"}});
  ASSERT_EQ(agent["status"], "published");
  const auto first = member_->get(path(agent, "/published-revision")).body["revision"];
  EXPECT_EQ(first["publishedVersion"], 1);
  // A SHA-256 written in hex: 256 bits at 4 bits a digit make 64 characters.
  ASSERT_EQ(first["behaviorHash"].get<std::string>().size(), 64u);

  // One field that does not count towards the behaviour hash and one that does, so publishing this
  // draft must change the hash.
  const json draft = {{"name", "Weekly digest"},
                      {"skillRefs", {{{"name", "style"}, {"version", 2}}}}};
  auto saved = member_->send("PUT", path(agent, "/draft"), draft);
  ASSERT_EQ(saved.status, 200) << saved.text;
  // Created at version 1, and publishing on creation did not raise it, so the first draft write
  // makes it 2.
  EXPECT_EQ(saved.body["agent"]["version"], 2);
  // The record keeps its own name until the draft is published.
  EXPECT_EQ(saved.body["agent"]["name"], "Test agent");
  EXPECT_EQ(saved.body["agent"]["draft"]["name"], "Weekly digest");
  // visibility belongs to PATCH and not to the draft. The refusal comes before anything is
  // written, so the version stays at 2.
  EXPECT_EQ(member_->send("PUT", path(agent, "/draft"), json{{"visibility", "company"}}).status,
            400);

  // Another draft than the saved one is refused, with the text the editor shows.
  const auto stale =
      member_->post(path(agent, "/publish"), {{"expectedDraft", {{"name", "Other"}}}});
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body["code"], "draft_changed");
  EXPECT_TRUE(stale.body["error"].is_string());

  // The same draft with its keys in another order and 2 written as 2.0 is the same draft.
  const auto published = member_->send(
      "POST", path(agent, "/publish"),
      json::parse(
          R"({"expectedDraft":{"skillRefs":[{"version":2.0,"name":"style"}],"name":"Weekly digest"}})"));
  ASSERT_EQ(published.status, 200) << published.text;
  EXPECT_EQ(published.body["agent"]["name"], "Weekly digest");
  EXPECT_TRUE(published.body["agent"]["draft"].is_null());
  // Publishing a saved draft raises the version too, from 2 to 3.
  EXPECT_EQ(published.body["agent"]["version"], 3);
  const auto second = member_->get(path(agent, "/published-revision")).body["revision"];
  EXPECT_EQ(second["publishedVersion"], 2);
  EXPECT_NE(second["behaviorHash"], first["behaviorHash"]);  // skills change behaviour

  // A rename alone keeps the behaviour; the earlier revision is still there as it was. The
  // draft keeps the name as sent, so the editor's copy still matches; the record trims it.
  const auto renamed = member_->send("PUT", path(agent, "/draft"), json{{"name", " Renamed "}});
  EXPECT_EQ(renamed.body["agent"]["draft"]["name"], " Renamed ");
  EXPECT_EQ(member_->post(path(agent, "/publish"), {{"expectedDraft", {{"name", " Renamed "}}}})
                .body["agent"]["name"],
            "Renamed");
  const auto third = member_->get(path(agent, "/published-revision")).body["revision"];
  EXPECT_EQ(third["behaviorHash"], second["behaviorHash"]);
  EXPECT_EQ(member_->get("/chat/agent-revisions/" + first["revisionId"].get<std::string>())
                .body["revision"]["name"],
            "Test agent");

  auto discarded = member_->send("PUT", path(agent, "/draft"), json{{"icon", "clock"}});
  discarded = member_->send("DELETE", path(agent, "/draft"));
  EXPECT_TRUE(discarded.body["agent"]["draft"].is_null());
  // Counting on from 3: the rename draft makes 4, its publish 5, the icon draft 6 and the discard
  // 7.
  EXPECT_EQ(discarded.body["agent"]["version"], 7);
}

TEST_F(AgentRoutes, PublishRefusesAScheduleWithoutTools) {
  // Creating this agent is allowed, as the need for tools on a schedule is checked only on
  // publishing.
  const auto agent = member_->create({{"triggerKind", "schedule"},
                                      {"scheduleCron", "0 8 * * 1"},
                                      {"toolScope", {{"mode", "none"}}}});
  // No draft was saved, so an empty object is the matching expectedDraft and the request gets as
  // far as the tool check.
  const auto refused = member_->post(path(agent, "/publish"), {{"expectedDraft", json::object()}});
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["code"], "schedule_needs_tools");
  EXPECT_EQ(member_->get(path(agent)).body["agent"]["status"], "draft");
}

TEST_F(AgentRoutes, RevertRestoresOnlyWhenEveryFieldStillHoldsItsExpectedValue) {
  const auto agent = member_->create({{"instructions", "Old"}});
  member_->send("PUT", path(agent, "/draft"), json{{"instructions", "New"}, {"icon", "clock"}});
  // instructions matches what the draft holds, but icon is "clock" and not "flag", so one entry of
  // the two is stale.
  const json both = {{"fields",
                      {{{"field", "instructions"}, {"expect", "New"}, {"restore", "Old"}},
                       {{"field", "icon"}, {"expect", "flag"}, {"restore", "agents"}}}}};
  const auto stale = member_->post(path(agent, "/draft/revert"), both);
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body["ok"], false);
  EXPECT_EQ(stale.body["stale"], json({"icon"}));
  // The entry that matched was not applied either.
  EXPECT_EQ(member_->get(path(agent)).body["agent"]["draft"]["instructions"], "New");

  const auto undone = member_->post(
      path(agent, "/draft/revert"),
      {{"fields", {{{"field", "instructions"}, {"expect", "New"}, {"restore", "Old"}}}}});
  ASSERT_EQ(undone.status, 200) << undone.text;
  EXPECT_EQ(undone.body["ok"], true);
  EXPECT_EQ(undone.body["agent"]["draft"]["instructions"], "Old");
  // Created at 1, the draft write made it 2 and this revert 3; the refused revert added nothing.
  EXPECT_EQ(undone.body["agent"]["version"], 3);
  EXPECT_EQ(member_->post(path(agent, "/draft/revert"), {{"fields", json::array()}}).status, 400);
  // Refused for the field name alone, since visibility is not a draft field. The expect and
  // restore values are never looked at.
  EXPECT_EQ(member_
                ->post(path(agent, "/draft/revert"),
                       {{"fields", {{{"field", "visibility"}, {"expect", 1}, {"restore", 2}}}}})
                .status,
            400);
}

TEST_F(AgentRoutes, StatusMovesOnlyBetweenPublishedAndSuspendedAndDeleteArchives) {
  const auto draft = member_->create({});
  // An agent that was never published cannot be paused.
  EXPECT_EQ(member_->send("PATCH", path(draft), json{{"status", "suspended"}}).status, 409);
  const auto agent = member_->create({{"status", "published"}});
  EXPECT_EQ(
      member_->send("PATCH", path(agent), json{{"status", "suspended"}}).body["agent"]["status"],
      "suspended");
  // Archiving goes through DELETE; PATCH does not accept it as a status.
  EXPECT_EQ(member_->send("PATCH", path(agent), json{{"status", "archived"}}).status, 409);
  EXPECT_EQ(
      member_->send("PATCH", path(agent), json{{"status", "published"}}).body["agent"]["status"],
      "published");
  // The name is changed through the draft, so PATCH refuses it even for the owner.
  EXPECT_EQ(member_->send("PATCH", path(agent), json{{"name", "Sneaky"}}).status, 400);

  EXPECT_EQ(member_->send("DELETE", path(agent)).status, 204);
  // The owner gets a 404 as well once the agent is archived.
  EXPECT_EQ(member_->get(path(agent)).status, 404);
  const auto list = member_->get("/chat/agents").body;
  for (const auto& listed : list["agents"]) {
    EXPECT_NE(listed["id"], agent["id"]);
  }
}

TEST_F(AgentRoutes, OthersReadOnlyPublishedCompanyAgentsAndChangeNone) {
  const auto shared = admin_->create({{"name", "Company helper"},
                                      {"visibility", "company"},
                                      {"status", "published"},
                                      {"tags", {"Helper"}}});
  // Saved after publishing, so the agent has a draft that only its owner should see.
  admin_->send("PUT", path(shared, "/draft"), json{{"name", "Secret rename"}});
  // Published but without company visibility, which is not enough to share it.
  const auto secret = admin_->create({{"name", "Private helper"}, {"status", "published"}});

  const auto read = member_->get(path(shared));
  ASSERT_EQ(read.status, 200);
  // The pending rename does not reach a reader who is not the owner.
  EXPECT_TRUE(read.body["agent"]["draft"].is_null());
  // The member can see this agent, so a change is answered with 403; the private one below gives
  // 404 even for a read.
  EXPECT_EQ(member_->send("PATCH", path(shared), json{{"tags", json::array()}}).status, 403);
  EXPECT_EQ(member_->send("DELETE", path(shared)).status, 403);
  EXPECT_EQ(member_->get(path(secret)).status, 404);
  // Does not fit the id pattern of the route, so it is no agent path.
  EXPECT_EQ(member_->get("/chat/agents/not-an-id").status, 404);

  bool listed = false;
  const auto catalog = member_->get("/chat/agents/catalog").body;
  for (const auto& agent : catalog["agents"]) {
    EXPECT_NE(agent["name"], "Private helper");
    listed = listed || agent["id"] == shared["id"];
  }
  EXPECT_TRUE(listed);
  bool counted = false;
  const auto tags = member_->get("/chat/agents/tags?limit=200").body;
  for (const auto& tag : tags["tags"]) {
    // The member owns no agent with this tag, so the 1 comes from the admin's company agent.
    if (tag["tag"] == "Helper") counted = tag["count"] == 1;
  }
  EXPECT_TRUE(counted);
  // Just below the lowest limit allowed, which is 1; it is refused and not raised to fit.
  EXPECT_EQ(member_->get("/chat/agents/tags?limit=0").status, 400);
}

TEST_F(AgentRoutes, DepartmentsAndCapabilities) {
  const auto departments = member_->get("/chat/agents/departments").body["departments"];
  ASSERT_FALSE(departments.empty());
  for (const auto& d : departments) {
    EXPECT_TRUE(d["slug"].is_string() && d["label"].is_string());
  }
  const auto flags = member_->get("/chat/authoring-capabilities").body;
  EXPECT_EQ(flags["schemaVersion"], 1);
  EXPECT_EQ(flags["agentRevisionsV1"], true);
  EXPECT_EQ(flags["agentPlansV1"], false);
}

}  // namespace
}  // namespace orvia::gateway::agents::testing
