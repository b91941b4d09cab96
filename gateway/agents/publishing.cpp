/*
 * Merges an agent's draft into its config, checks the result, stores it as a new revision and
 * updates the row in memory. Refusals return before the revision is inserted or a field of the
 * agent is assigned. After success the caller must save the row with update_agent, or the stored
 * agent will not point at the new revision.
 */
#include "agents/publishing.h"

#include "agents/agent_fields.h"
#include "auth/secrets.h"

namespace orvia::gateway::agents {

std::expected<void, PublishRefusal> publish(store::Database& db, AgentRow& agent,
                                            const std::string& now) {
  Json config = effective_config(agent.config, agent.draft);
  // Drafts keep values as they were sent (checked when saved); the record keeps them normalised.
  if (agent.draft.is_object()) {
    for (const auto& [field, value] : agent.draft.items()) {
      // A value that checked_value gives nothing for stays as the merge left it.
      if (auto normalised = checked_value(field, value)) config[field] = std::move(*normalised);
    }
  }
  // Done before hashing and storing, so neither the record nor the revision keeps a leftover
  // schedule.
  if (config["triggerKind"] != "schedule") config["scheduleCron"] = nullptr;
  const auto scope = effective_tool_scope(config);
  if (config["triggerKind"] == "schedule" && scope && (*scope)["mode"] == "none") {
    return std::unexpected(PublishRefusal{
        409, "A scheduled agent needs at least one tool. Choose its tools before publishing.",
        "schedule_needs_tools"});
  }
  auto hash = behavior_hash(config);
  if (!hash) return std::unexpected(PublishRefusal{400, hash.error(), "too_deep"});
  // Takes a copy of the config, which is why the original can be moved into the agent below.
  const RevisionRow revision{auth::random_uuid(),
                             agent.id,
                             published_revision_count(db, agent.id) + 1,
                             *hash,
                             config,
                             now};
  insert_revision(db, revision);
  agent.config = std::move(config);
  // Publishing without a draft still adds a revision but leaves the version alone.
  if (!agent.draft.is_null()) ++agent.version;  // the draft is written: it is cleared
  agent.draft = nullptr;
  agent.status = "published";
  agent.published_revision_id = revision.id;
  agent.updated_at = now;
  return {};
}

}  // namespace orvia::gateway::agents
