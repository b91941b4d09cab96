/*
 * Moves agents and their revisions between database rows and structs, and builds the JSON that
 * describes them. Configs and drafts are stored as JSON text, dumped on each write and parsed on
 * each read. Agent reads share one column list and one row reader, so column order ties them to
 * the insert. Nothing here begins a transaction, sets a time or raises a version: the caller does
 * that before it writes.
 */
#include "agents/agent_store.h"

#include <algorithm>

#include "agents/agent_fields.h"

namespace orvia::gateway::agents {

namespace {

// The order is a contract: agent_row reads these columns by position and insert_agent binds its
// nine values in the same order. A column added or moved here must change in both.
constexpr std::string_view kAgentColumns =
    "id, owner_oid, status, config, draft, version, published_revision_id, created_at, "
    "updated_at";

// Column positions start at 0, while bind positions start at 1. Json::parse throws on text that is
// not JSON, so a damaged config fails the read instead of coming back empty.
AgentRow agent_row(const store::Statement& row) {
  return {row.text(0),
          row.text(1),
          row.text(2),
          Json::parse(row.text(3)),
          row.is_null(4) ? Json(nullptr) : Json::parse(row.text(4)),
          row.integer(5),
          row.optional_text(6),
          row.text(7),
          row.text(8)};
}

std::vector<AgentRow> agent_rows(store::Statement& query) {
  std::vector<AgentRow> agents;
  while (query.step()) agents.push_back(agent_row(query));
  return agents;
}

// `where` goes into the SQL as it stands, so pass fixed text only and bind the values through its
// placeholders.
std::string select_agents(std::string_view where) {
  return "SELECT " + std::string(kAgentColumns) + " FROM agents " + std::string(where);
}

}  // namespace

// Archived agents are returned too; a caller that must hide them checks the status itself, as
// find_run does.
std::optional<AgentRow> load_agent(store::Database& db, std::string_view id) {
  auto query = db.prepare(select_agents("WHERE id = ?"));
  if (!query.bind(1, id).step()) return std::nullopt;
  return agent_row(query);
}

std::vector<AgentRow> owned_agents(store::Database& db, std::string_view owner_oid) {
  // rowid settles equal created_at values in favour of the later insert.
  auto query = db.prepare(select_agents(
      "WHERE owner_oid = ? AND status != 'archived' ORDER BY created_at DESC, rowid DESC"));
  query.bind(1, owner_oid);
  return agent_rows(query);
}

std::vector<AgentRow> company_agents(store::Database& db) {
  // Visibility sits inside the config text, so SQL narrows by status only and the rest is filtered
  // after parsing.
  auto query = db.prepare(select_agents("WHERE status IN ('published', 'suspended')"));
  auto agents = agent_rows(query);
  // A config without a visibility counts as not shared.
  std::erase_if(agents,
                [](const AgentRow& a) { return a.config.value("visibility", "") != "company"; });
  // Compares bytes, so "Zebra" comes before "apple". The sort is not stable: agents with the same
  // name may come in either order.
  std::ranges::sort(agents, {}, [](const AgentRow& a) { return a.config.value("name", ""); });
  return agents;
}

// A null draft is stored as SQL NULL, which is what agent_row tests for, and not as the text null.
void insert_agent(store::Database& db, const AgentRow& agent) {
  db.prepare("INSERT INTO agents (" + std::string(kAgentColumns) +
             ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, agent.id)
      .bind(2, agent.owner_oid)
      .bind(3, agent.status)
      .bind(4, agent.config.dump())
      .bind(5, agent.draft.is_null() ? std::nullopt : std::optional(agent.draft.dump()))
      .bind(6, agent.version)
      .bind(7, agent.published_revision_id)
      .bind(8, agent.created_at)
      .bind(9, agent.updated_at)
      .run();
}

// The id, owner and created_at stay as inserted. version and updated_at are written as given, so
// set them on the row first.
void update_agent(store::Database& db, const AgentRow& agent) {
  db.prepare(
        "UPDATE agents SET status = ?, config = ?, draft = ?, version = ?, "
        "published_revision_id = ?, updated_at = ? WHERE id = ?")
      .bind(1, agent.status)
      .bind(2, agent.config.dump())
      .bind(3, agent.draft.is_null() ? std::nullopt : std::optional(agent.draft.dump()))
      .bind(4, agent.version)
      .bind(5, agent.published_revision_id)
      .bind(6, agent.updated_at)
      .bind(7, agent.id)
      .run();
}

Json agent_json(const AgentRow& agent, bool with_draft) {
  Json out = {{"id", agent.id}, {"ownerOid", agent.owner_oid}};
  // Only the listed fields leave the config; a key outside kRecordFields is not copied by this
  // loop. The assignments below come later and so win over a field of the same name.
  for (auto field : kRecordFields) {
    const std::string key(field);
    if (agent.config.contains(key)) out[key] = agent.config[key];
  }
  out["minimumExecutorContract"] = agent.config.value("minimumExecutorContract", 0);
  out["nextRunAt"] = nullptr;
  out["status"] = agent.status;
  // The key is sent either way, with null when the draft is withheld.
  out["draft"] = with_draft ? agent.draft : Json(nullptr);
  out["version"] = agent.version;
  out["publishedRevisionId"] =
      agent.published_revision_id ? Json(*agent.published_revision_id) : Json(nullptr);
  out["createdAt"] = agent.created_at;
  out["updatedAt"] = agent.updated_at;
  return out;
}

void insert_revision(store::Database& db, const RevisionRow& revision) {
  auto insert = db.prepare(
      "INSERT INTO agent_revisions (id, agent_id, published_version, behavior_hash, config, "
      "created_at) VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, revision.id).bind(2, revision.agent_id);
  // A revision without a published version is stored with NULL, which keeps it out of
  // published_revision_count and so out of the numbering.
  if (revision.published_version) {
    insert.bind(3, *revision.published_version);
  } else {
    insert.bind(3, std::nullopt);
  }
  insert.bind(4, revision.behavior_hash)
      .bind(5, revision.config.dump())
      .bind(6, revision.created_at)
      .run();
}

std::optional<RevisionRow> load_revision(store::Database& db, std::string_view id) {
  auto query = db.prepare(
      "SELECT id, agent_id, published_version, behavior_hash, config, created_at "
      "FROM agent_revisions WHERE id = ?");
  if (!query.bind(1, id).step()) return std::nullopt;
  return RevisionRow{query.text(0),
                     query.text(1),
                     query.is_null(2) ? std::nullopt : std::optional(query.integer(2)),
                     query.text(3),
                     Json::parse(query.text(4)),
                     query.text(5)};
}

// publish adds one to this count to number the next revision, so numbers run 1, 2, 3 only while
// published revisions stay in the table.
std::int64_t published_revision_count(store::Database& db, std::string_view agent_id) {
  auto query = db.prepare(
      "SELECT COUNT(*) FROM agent_revisions WHERE agent_id = ? AND published_version IS NOT NULL");
  // COUNT gives one row even when nothing matches, so the step needs no check and an unknown agent
  // gives 0.
  query.bind(1, agent_id).step();
  return query.integer(0);
}

// The name and schemas come from the revision's own config, so they stay as they were when it was
// captured, even if the agent is renamed later.
Json revision_json(const RevisionRow& revision) {
  return {{"agentId", revision.agent_id},
          {"revisionId", revision.id},
          {"name", revision.config.value("name", "")},
          {"publishedVersion",
           revision.published_version ? Json(*revision.published_version) : Json(nullptr)},
          {"behaviorHash", revision.behavior_hash},
          {"inputSchema", revision.config.value("inputSchema", Json(nullptr))},
          {"outputSchema", revision.config.value("outputSchema", Json(nullptr))},
          {"createdAt", revision.created_at}};
}

}  // namespace orvia::gateway::agents
