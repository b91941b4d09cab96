/*
 * Checks the skill routes over HTTP against a running gateway that holds the seeded people and
 * skills. Ada owns every seeded skill, while Ben and Chiara start with just the granted one in
 * their lists. The fixture's call() sends a request and turns the answer into a status and parsed
 * JSON; create() and names() build on it to add a skill and to read a list. The tests take a skill
 * through creation, publishing, installing, editing and deletion, and the last one restarts the
 * gateway on a database rolled back to an older schema.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

constexpr const char* kChiaraOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03";
// Seeded: an org skill Ada wrote and the organisation installs for everyone else.
constexpr const char* kGrantedId = "8c2f4b1a-7d3e-4f5a-9b6c-0e1d2a3b4c02";
// Seeded: an org skill that is not granted, so it starts with no installs and Ben can both add and
// remove it.
constexpr const char* kCatalogId = "8c2f4b1a-7d3e-4f5a-9b6c-0e1d2a3b4c01";

struct Reply {
  int status = 0;
  json body;
};

// The description goes between double quotes unescaped, so a caller that wants a quote inside it
// must pass the backslash too, as the edit test does.
std::string skill_md(const std::string& name, const std::string& description,
                     const std::string& body = "1. Do the thing.") {
  return "---\nname: " + name + "\ndescription: \"" + description + "\"\n---\n\n" + body + "\n";
}

// A fresh gateway per test: skills change shared lists (catalog, installs) that tests assert on.
class SkillRoutes : public ::testing::Test {
 protected:
  SkillRoutes()
      : ada(gateway.sign_in(kAdminOid)),
        ben(gateway.sign_in(kMemberOid)),
        chiara(gateway.sign_in(kChiaraOid)) {}

  // A null body sends neither content nor a content type. An empty object is not null, so
  // json::object() still goes out as {}.
  Reply call(const std::string& method, const std::string& path, const std::string& token,
             const json& body = nullptr) const {
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = bearer(token);
    if (!body.is_null()) {
      request.body = body.dump();
      request.set_header("Content-Type", "application/json");
    }
    auto answer = gateway.client().send(request);
    EXPECT_TRUE(answer) << method << " " << path;
    // EXPECT_TRUE does not end the function, so this return keeps the next line from reading an
    // answer that is not there. The caller then sees status 0.
    if (!answer) return {};
    // A 204 has no body, and json::parse throws on empty text, so an empty body becomes null
    // instead.
    return {answer->status, answer->body.empty() ? json() : json::parse(answer->body)};
  }

  json create(const std::string& token, const std::string& content, const json& extra = {}) {
    json body = {{"content", content}};
    // The default extra is null, and update() throws when it is given null.
    if (!extra.is_null()) body.update(extra);
    const auto reply = call("POST", "/chat/skills", token, body);
    EXPECT_EQ(reply.status, 201) << reply.body.dump();
    return reply.body["skill"];
  }

  // Keeps the order of the answer, so comparing the result with a vector checks the sorting as
  // well as the membership.
  std::vector<std::string> names(const std::string& path, const std::string& token) const {
    std::vector<std::string> out;
    const auto reply = call("GET", path, token);
    for (const auto& skill : reply.body["skills"]) out.push_back(skill["name"]);
    return out;
  }

  // Must stay above the tokens: members are initialised in the order they are declared, and each
  // token comes from gateway.sign_in().
  RunningGateway gateway;
  std::string ada, ben, chiara;
};

TEST_F(SkillRoutes, gateway_skills_create_reads_name_and_description_from_the_content) {
  // The content starts with a UTF-8 byte order mark, uses CRLF line ends and folds the description
  // over two lines, which must come out joined by one space. Sales is given twice to show that
  // departments come back once each, sorted by slug.
  const auto skill = create(ben,
                            "\xEF\xBB\xBF---\r\nname: weekly-report\r\ndescription: >\r\n"
                            "  Sums up\r\n  the week\r\n---\r\nSteps\r\n",
                            {{"departments", {"sales", "finance", "sales"}}});
  EXPECT_EQ(skill["name"], "weekly-report");
  EXPECT_EQ(skill["description"], "Sums up the week");
  EXPECT_EQ(skill["version"], 1);
  EXPECT_EQ(skill["visibility"], "private");
  EXPECT_EQ(skill["owned"], true);
  EXPECT_EQ(skill["ownerName"], "Ben Okafor");
  EXPECT_EQ(skill["departments"], json::array({"finance", "sales"}));
  EXPECT_TRUE(skill["iconImageId"].is_null());
  EXPECT_EQ(call("GET", "/chat/skills/" + skill["skillId"].get<std::string>(), ben).body["skill"],
            skill);
  // Nobody else sees a private skill, not even by its id.
  EXPECT_EQ(call("GET", "/chat/skills/" + skill["skillId"].get<std::string>(), chiara).status, 404);
}

TEST_F(SkillRoutes, gateway_skills_refuse_content_that_breaks_the_rules) {
  create(ben, skill_md("mine", "Taken by Ben"));
  // The length cases sit one past the limits: 65 letters against 64, and 1025 against 1024.
  // CYCLE-COUNT-VARIANCE breaks the lowercase rule as well, yet expects 409, so the clash has to
  // be answered ahead of the name rules; Cycle-count clashes with nothing and gets 400.
  const struct {
    std::string content;
    int status;
  } cases[] = {
      {"no front matter at all", 400},
      {skill_md("Cycle-count", "capital letter"), 400},
      {skill_md("cycle--count", "double hyphen"), 400},
      {skill_md("-cycle", "leading hyphen"), 400},
      {skill_md(std::string(65, 'a'), "too long"), 400},
      {skill_md("fine-name", ""), 400},
      {skill_md("fine-name", std::string(1025, 'd')), 400},
      // The catalog's names in another case, and the caller's own names.
      {skill_md("CYCLE-COUNT-VARIANCE", "clash"), 409},
      {skill_md("cycle-count-variance", "clash"), 409},
      {skill_md("mine", "clash with my own"), 409},
  };
  for (const auto& c : cases) {
    const auto reply = call("POST", "/chat/skills", ben, {{"content", c.content}});
    EXPECT_EQ(reply.status, c.status) << c.content;
    EXPECT_TRUE(reply.body["error"].is_string()) << c.content;
  }
  // The content is valid here; the 400 comes from departments being a string and not a list.
  EXPECT_EQ(
      call("POST", "/chat/skills", ben, {{"content", skill_md("x", "d")}, {"departments", "x"}})
          .status,
      400);
  // Another person's private skill does not hold its name.
  create(chiara, skill_md("mine", "Chiara's own"));
  EXPECT_EQ(names("/chat/skills", ben), (std::vector<std::string>{"expense-policy-check", "mine"}));
}

TEST_F(SkillRoutes, gateway_skills_publishing_is_owner_only_and_names_stay_unique_in_the_catalog) {
  const auto skill = create(ben, skill_md("shift-handover", "Use at shift change"));
  const std::string path = "/chat/skills/" + skill["skillId"].get<std::string>();
  // Chiara cannot see it yet, so she gets 404; once it is public she gets 403.
  EXPECT_EQ(call("POST", path + "/publish", chiara, {{"visibility", "org"}}).status, 404);
  // The seeded data has a team skill, but publishing does not accept that visibility.
  EXPECT_EQ(call("POST", path + "/publish", ben, {{"visibility", "team"}}).status, 400);
  const auto published = call("POST", path + "/publish", ben, {{"visibility", "org"}});
  ASSERT_EQ(published.status, 200);
  EXPECT_EQ(published.body["skill"]["visibility"], "org");
  EXPECT_EQ(call("DELETE", path + "/publish", chiara).status, 403);
  EXPECT_EQ(call("PATCH", path, chiara, {{"departments", json::array()}}).status, 403);
  EXPECT_EQ(call("DELETE", path, chiara).status, 403);

  // Now in the catalog, its name is taken for everyone, in any case.
  const auto clash =
      call("POST", "/chat/skills", chiara, {{"content", skill_md("Shift-Handover", "x")}});
  EXPECT_EQ(clash.status, 409);
  EXPECT_EQ(
      call("POST", "/chat/skills", chiara, {{"content", skill_md("shift-handover", "x")}}).status,
      409);
  // A private skill of the same name cannot be published over it.
  const auto twin = create(ada, skill_md("ops-digest", "Ada's"));
  // Both can be created because a private name counts only against its owner. The clash appears
  // when the second one tries to enter the catalog.
  const auto other = create(chiara, skill_md("ops-digest", "Chiara's"));
  ASSERT_EQ(call("POST", "/chat/skills/" + twin["skillId"].get<std::string>() + "/publish", ada,
                 {{"visibility", "org"}})
                .status,
            200);
  const auto refused =
      call("POST", "/chat/skills/" + other["skillId"].get<std::string>() + "/publish", chiara,
           {{"visibility", "org"}});
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["code"], "name_taken");

  // Chiara installs it; unpublishing drops it out of her skills at once.
  ASSERT_EQ(call("POST", path + "/install", chiara).status, 204);
  EXPECT_EQ(call("GET", path, ben).body["skill"]["installCount"], 1);
  const auto unpublished = call("DELETE", path + "/publish", ben);
  EXPECT_EQ(unpublished.body["skill"]["visibility"], "private");
  // set_visibility() deletes the installs when a skill turns private, so the count falls from 1 to
  // 0 and Chiara is back to a 404.
  EXPECT_EQ(unpublished.body["skill"]["installCount"], 0);
  EXPECT_EQ(call("GET", path, chiara).status, 404);
  EXPECT_EQ(names("/chat/skills", chiara),
            (std::vector<std::string>{"expense-policy-check", "ops-digest"}));
}

TEST_F(SkillRoutes, gateway_skills_install_uninstall_and_the_granted_skill) {
  const std::string catalog_skill = std::string("/chat/skills/") + kCatalogId;
  const std::string granted = std::string("/chat/skills/") + kGrantedId;
  const auto before = call("GET", granted, ben).body["skill"];
  EXPECT_EQ(before["installed"], true);
  EXPECT_EQ(before["uninstallable"], false);
  // uninstall() skips granted rows without reporting it, so the refusal has to be decided outside
  // it. The read after this confirms that the install is still there.
  const auto refused = call("DELETE", granted + "/install", ben);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["code"], "granted");
  EXPECT_EQ(call("GET", granted, ben).body["skill"]["installed"], true);

  EXPECT_EQ(call("GET", catalog_skill, ben).body["skill"]["installed"], false);
  ASSERT_EQ(call("POST", catalog_skill + "/install", ben).status, 204);
  // Installing twice succeeds both times but adds one row, which is why installCount is 1 and not
  // 2 below.
  ASSERT_EQ(call("POST", catalog_skill + "/install", ben).status, 204);
  const auto installed = call("GET", catalog_skill, ben).body["skill"];
  EXPECT_EQ(installed["installed"], true);
  EXPECT_EQ(installed["uninstallable"], true);
  EXPECT_EQ(installed["installCount"], 1);
  EXPECT_EQ(names("/chat/skills", ben),
            (std::vector<std::string>{"cycle-count-variance", "expense-policy-check"}));
  ASSERT_EQ(call("DELETE", catalog_skill + "/install", ben).status, 204);
  EXPECT_EQ(call("GET", catalog_skill, ben).body["skill"]["installCount"], 0);
  EXPECT_EQ(names("/chat/skills", ben), (std::vector<std::string>{"expense-policy-check"}));

  // The owner does not install their own skill; unknown and malformed ids are 404.
  EXPECT_EQ(call("POST", catalog_skill + "/install", ada).status, 409);
  EXPECT_EQ(call("POST", "/chat/skills/00000000-0000-4000-8000-000000000000/install", ben).status,
            404);
  EXPECT_EQ(call("GET", "/chat/skills/..", ben).status, 404);
}

TEST_F(SkillRoutes, gateway_skills_departments_are_the_ones_agents_are_filed_under) {
  const auto skills = call("GET", "/chat/skills/departments", ben).body["departments"];
  // Arrays compare element by element, so both routes must give the same departments in the same
  // order.
  EXPECT_EQ(skills, call("GET", "/chat/agents/departments", ben).body["departments"]);
  ASSERT_FALSE(skills.empty());
  EXPECT_TRUE(skills[0]["slug"].is_string());
  EXPECT_TRUE(skills[0]["label"].is_string());
}

TEST_F(SkillRoutes, gateway_skills_catalog_lists_org_and_team_skills_for_everyone) {
  // Chiara owns none of these skills. The team skill is listed beside the org ones because
  // catalog() leaves out private skills only.
  const auto catalog = call("GET", "/chat/skills/catalog", chiara).body["skills"];
  std::vector<std::string> seen;
  for (const auto& skill : catalog) {
    seen.push_back(skill["name"].get<std::string>() + ":" + skill["visibility"].get<std::string>());
    EXPECT_EQ(skill["owned"], false);
    EXPECT_EQ(skill["ownerName"], "Ada Lindqvist");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"cycle-count-variance:org", "expense-policy-check:org",
                                            "merge-changelog:org", "quarterly-forecast:team"}));
  // Index 1 is expense-policy-check by name order. seed_skills() installs it for each seeded
  // person except Ada, which gives 5.
  EXPECT_EQ(catalog[1]["installCount"], 5);
  // Ada sees all four because she owns them; the granted skill is not installed for her.
  EXPECT_EQ(names("/chat/skills", ada),
            (std::vector<std::string>{"cycle-count-variance", "expense-policy-check",
                                      "merge-changelog", "quarterly-forecast"}));
}

TEST_F(SkillRoutes, gateway_skills_edit_bumps_the_version_only_when_the_content_changes) {
  const auto skill = create(ben, skill_md("weekly-report", "Old"));
  const std::string path = "/chat/skills/" + skill["skillId"].get<std::string>();
  // Sends back the very content that was stored, so the request is valid but must not count as a
  // new version.
  const auto same = call("PATCH", path, ben, {{"content", skill["content"]}});
  EXPECT_EQ(same.body["skill"]["version"], 1);
  // The literal puts New \"quoted\" into the front matter, backslashes included, and reading the
  // quoted value removes them. Content, departments and icon change in one request, yet the
  // version goes up by one, from 1 to 2.
  const auto edited = call("PATCH", path, ben,
                           {{"content", skill_md("weekly-digest", "New \\\"quoted\\\"")},
                            {"departments", {"sales"}},
                            {"iconImageId", "0b5c7c1e-3f7a-4d2b-9c8e-1a2b3c4d5e6f"}});
  ASSERT_EQ(edited.status, 200) << edited.body.dump();
  EXPECT_EQ(edited.body["skill"]["version"], 2);
  EXPECT_EQ(edited.body["skill"]["name"], "weekly-digest");
  EXPECT_EQ(edited.body["skill"]["description"], "New \"quoted\"");
  EXPECT_EQ(edited.body["skill"]["departments"], json::array({"sales"}));
  EXPECT_EQ(edited.body["skill"]["iconImageId"], "0b5c7c1e-3f7a-4d2b-9c8e-1a2b3c4d5e6f");
  // The bodies hold a name with a space, an icon that is not an id, a department that is not a
  // slug, and visibility, which changes through the publish route and not by an edit.
  const struct {
    json body;
  } refused[] = {{{{"content", skill_md("bad name", "d")}}},
                 {{{"iconImageId", "not-an-id"}}},
                 {{{"departments", {"Not A Slug"}}}},
                 {{{"visibility", "org"}}}};
  for (const auto& c : refused) {
    EXPECT_EQ(call("PATCH", path, ben, c.body).status, 400) << c.body.dump();
  }
  EXPECT_EQ(call("GET", path, ben).body["skill"]["version"], 2);
}

TEST_F(SkillRoutes, gateway_skills_delete_drops_installs_and_the_chat_can_use_installed_skills) {
  const auto skill = create(ben, skill_md("handover", "Use at hand-over"));
  const std::string path = "/chat/skills/" + skill["skillId"].get<std::string>();
  ASSERT_EQ(call("POST", path + "/publish", ben, {{"visibility", "org"}}).status, 200);
  ASSERT_EQ(call("POST", path + "/install", chiara).status, 204);

  // A message may name a skill of the sender's own list, and no other.
  const auto thread = call("POST", "/chat/threads", chiara, json::object()).body["thread"]["id"];
  // Returns the status alone, or 0 when no answer came back, so a lost connection fails the
  // comparison.
  const auto send = [&](const std::string& skill_name) {
    const json body = {{"text", "hi"}, {"skillName", skill_name}};
    auto answer = gateway.client().Post("/chat/threads/" + thread.get<std::string>() + "/messages",
                                        bearer(chiara), body.dump(), "application/json");
    return answer ? answer->status : 0;
  };
  EXPECT_EQ(send("handover"), 200);
  EXPECT_EQ(send("expense-policy-check"), 200);
  // merge-changelog is in the catalog, but Chiara has not installed it, and being listed there is
  // not enough.
  EXPECT_EQ(send("merge-changelog"), 400);

  EXPECT_EQ(call("DELETE", path, ben).status, 204);
  EXPECT_EQ(call("GET", path, ben).status, 404);
  EXPECT_EQ(names("/chat/skills", chiara), (std::vector<std::string>{"expense-policy-check"}));
  EXPECT_EQ(send("handover"), 400);
}

TEST_F(SkillRoutes, gateway_skills_move_the_chat_skills_of_an_older_database) {
  // The database file is changed from outside below, so the gateway is stopped first and started
  // again once the file is closed.
  gateway.stop();
  {
    // The database as the gateway left it before skills had their own tables (migration 7), and
    // so before the migrations after it, whose tables go too.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(gateway.db_path().c_str(), &db), SQLITE_OK);
    // Deleting the version rows from 7 up makes start() run those migrations again. Their tables
    // are dropped so that they can be created anew, and chat_skills is put back with one row of
    // Ben's for the migration to move.
    const auto sql = std::string(R"sql(
      DELETE FROM schema_version WHERE version >= 7;
      DROP TABLE skill_installs; DROP TABLE skill_departments; DROP TABLE skills;
      DROP TABLE chat_memories; DROP TABLE documents;
      CREATE TABLE chat_skills (skill_id TEXT PRIMARY KEY, owner_oid TEXT NOT NULL, name TEXT NOT NULL,
        description TEXT NOT NULL, content TEXT NOT NULL, updated_at TEXT NOT NULL,
        UNIQUE (owner_oid, name));
      INSERT INTO chat_skills VALUES ('5d1f0c2e-0000-4000-8000-000000000001', ')sql") +
                     kMemberOid +
                     R"sql(', 'Old-One', 'Kept', 'the content', '2026-01-02T03:04:05.000Z');
    )sql";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  gateway.start();
  const auto skills = call("GET", "/chat/skills", ben).body["skills"];
  ASSERT_EQ(skills.size(), 1u);
  EXPECT_EQ(skills[0]["skillId"], "5d1f0c2e-0000-4000-8000-000000000001");
  EXPECT_EQ(skills[0]["name"], "Old-One");
  EXPECT_EQ(skills[0]["content"], "the content");
  // chat_skills had no version or visibility column, so the migration has to supply both, while
  // the id, name, content and date carry over as they were.
  EXPECT_EQ(skills[0]["version"], 1);
  EXPECT_EQ(skills[0]["visibility"], "private");
  EXPECT_EQ(skills[0]["updatedAt"], "2026-01-02T03:04:05.000Z");
  // Names from before the name rules still hold their name in any case.
  EXPECT_EQ(call("POST", "/chat/skills", ben, {{"content", skill_md("old-one", "d")}}).status, 409);
}

}  // namespace
}  // namespace orvia::gateway::testing
