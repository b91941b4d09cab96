/*
 * Gives each of up to two active people the same five agents, using the ordinary store and
 * publishing calls rather than SQL of its own. Each agent is inserted as a plain draft, published
 * if its entry says so, then given its final status and any draft in memory. Publishing stores
 * only the revision and changes the row in memory, so the closing update is what saves the result.
 * That order matters: a draft set before publishing would be folded into the record.
 */
#include "agents/agent_seed.h"

#include <array>

#include "agents/agent_fields.h"
#include "agents/agent_store.h"
#include "agents/publishing.h"

namespace orvia::gateway::agents {

namespace {

// One time for every row and revision. Since all created_at values are equal, owned_agents falls
// back on rowid and lists the last inserted agent first.
constexpr std::string_view kSeededAt = "2026-01-20T09:00:00.000Z";

struct SeededAgent {
  std::string_view id_suffix;  // with the owner's prefix, a stable id per person
  std::string_view status;     // after publishing
  bool published;
  Json config;
  // Only the changed fields, or null for no pending draft.
  Json draft;
};

// Takes `config` by value, so the shared base stays as it was for the next entry. A field replaces
// the whole old value; nested objects are not merged.
Json with(Json config, const Json& fields) {
  for (const auto& [key, value] : fields.items()) config[key] = value;
  return config;
}

// Builds a fresh array on each call, which lets the caller move the configs out and still get full
// ones for the next owner.
std::array<SeededAgent, 5> seeded_agents() {
  const auto base = default_config();
  return {{
      {"0001", "published", true,
       with(base, {{"name", "Weekly Jira digest"},
                   {"description", "Sums up the issues that moved in the last week."},
                   {"icon", "history"},
                   {"instructions", "Find the Jira issues updated this week and summarise them."},
                   {"toolAllowlist", {"jira_search_issues"}},
                   {"approvalMode", "reads"},
                   {"visibility", "company"},
                   {"departments", {"engineering"}},
                   {"tags", {"Digest", "Jira"}}}),
       nullptr},
      {"0002", "draft", false,
       with(base, {{"name", "Release notes helper"},
                   {"description", "Drafts release notes from the wiki checklist."},
                   {"icon", "file"},
                   {"instructions", "Read the release checklist and draft the notes."},
                   {"toolAllowlist", {"confluence_search_pages"}}}),
       nullptr},
      {"0003",
       "published",
       true,
       with(base, {{"name", "Standup notes"},
                   {"description", "Collects yesterday's updates for the standup."},
                   {"icon", "users"},
                   {"instructions", "Gather yesterday's issue updates for the team standup."},
                   {"toolAllowlist", {"jira_search_issues", "confluence_search_pages"}},
                   {"approvalMode", "reads"},
                   {"tags", {"Team"}}}),
       {{"name", "Daily standup brief"}}},
      {"0004", "suspended", true,
       with(base, {{"name", "Escalation watcher"},
                   {"description", "Files an issue when a customer escalation comes in."},
                   {"icon", "flag"},
                   {"instructions", "Create a Jira issue for each new escalation."},
                   {"toolAllowlist", {"jira_create_issue"}},
                   {"departments", {"customer-success"}}}),
       nullptr},
      {"0005", "published", true,
       with(base, {{"name", "Account brief"},
                   {"description", "Writes a short brief on one customer account."},
                   {"icon", "form"},
                   {"instructions", "Look up the account and write a one-page brief."},
                   {"toolAllowlist", {"jira_search_issues"}},
                   {"approvalMode", "reads"},
                   {"departments", {"sales"}},
                   {"inputSchema",
                    {{"type", "object"},
                     {"properties",
                      {{"account",
                        {{"type", "string"}, {"maxLength", 120}, {"description", "Account name"}}},
                       {"owner", {{"type", "string"}, {"format", "person"}}},
                       {"depth", {{"type", "string"}, {"enum", {"short", "full"}}}},
                       {"since", {{"type", "string"}, {"format", "date"}}},
                       {"includeTickets", {{"type", "boolean"}}}}},
                     {"required", {"account", "depth"}},
                     {"additionalProperties", false}}},
                   {"outputSchema",
                    {{"type", "object"},
                     {"properties",
                      {{"summary", {{"type", "string"}}}, {"openIssues", {{"type", "number"}}}}},
                     {"additionalProperties", false}}}}),
       nullptr},
  }};
}

}  // namespace

void seed_agents(store::Database& db) {
  // The order makes the choice of people repeatable. With one active person only one set is
  // written, with none nothing is.
  auto owners = db.prepare("SELECT oid FROM people WHERE active = 1 ORDER BY oid LIMIT 2");
  // The ids are read out in full first, so the select has finished before the loop starts to
  // write.
  std::vector<std::string> oids;
  while (owners.step()) oids.push_back(owners.text(0));
  for (const auto& oid : oids) {
    // An oid needs at least 32 characters, or substr throws. Its characters 33 to 36 go into the
    // id: with 1a2b there and suffix 0003, the last block is 1a2b00000003. Owners must differ in
    // those four characters for their ids to differ.
    for (auto& seeded : seeded_agents()) {
      // Stable ids, distinct per person: the person's id ends the last block's first half.
      AgentRow agent{
          "5eed0000-a9e1-4c0d-8e00-" + oid.substr(32, 4) + "0000" + std::string(seeded.id_suffix),
          oid,
          "draft",
          std::move(seeded.config),
          nullptr,
          1,
          std::nullopt,
          std::string(kSeededAt),
          std::string(kSeededAt)};
      // The agent's row goes in first, so it is there when publish inserts a revision that names
      // it.
      insert_agent(db, agent);
      // The draft is still null here, so publishing does not raise the version: agent 0001 ends at
      // 1.
      if (seeded.published) (void)publish(db, agent, std::string(kSeededAt));
      // Must follow publish, which sets the status to published. This is how 0004 ends up
      // suspended and still keeps its published revision.
      agent.status = seeded.status;
      // Agent 0003 stays published as "Standup notes" with "Daily standup brief" waiting in its
      // draft, and its version goes from 1 to 2.
      if (!seeded.draft.is_null()) {
        agent.draft = std::move(seeded.draft);
        ++agent.version;
      }
      update_agent(db, agent);
    }
  }
}

}  // namespace orvia::gateway::agents
