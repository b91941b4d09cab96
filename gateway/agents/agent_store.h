#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace orvia::gateway::agents {

using Json = nlohmann::ordered_json;

// Every statement on agents and their revisions. Callers hold the database lock.

struct AgentRow {
  std::string id;
  std::string owner_oid;
  std::string status;  // draft, published, suspended, archived
  Json config;         // the record's own fields
  Json draft;          // an object, or null
  std::int64_t version = 1;
  std::optional<std::string> published_revision_id;
  std::string created_at;
  std::string updated_at;
};

std::optional<AgentRow> load_agent(store::Database& db, std::string_view id);
// The owner's agents that are not archived, newest first.
std::vector<AgentRow> owned_agents(store::Database& db, std::string_view owner_oid);
// Published or suspended agents shared with the whole company, by name.
std::vector<AgentRow> company_agents(store::Database& db);
void insert_agent(store::Database& db, const AgentRow& agent);
void update_agent(store::Database& db, const AgentRow& agent);

// The agent as the wire carries it; `with_draft` false for readers other than the owner.
Json agent_json(const AgentRow& agent, bool with_draft = true);

struct RevisionRow {
  std::string id;
  std::string agent_id;
  std::optional<std::int64_t> published_version;  // none for a draft test's capture
  std::string behavior_hash;
  Json config;  // the effective configuration it runs
  std::string created_at;
};

void insert_revision(store::Database& db, const RevisionRow& revision);
std::optional<RevisionRow> load_revision(store::Database& db, std::string_view id);
std::int64_t published_revision_count(store::Database& db, std::string_view agent_id);
Json revision_json(const RevisionRow& revision);

}  // namespace orvia::gateway::agents
