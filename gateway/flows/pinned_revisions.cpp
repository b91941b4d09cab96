/*
 * Gives flow validation its view of stored agent revisions. Each lookup reads the revision and its
 * agent afresh, checks that the owner may use them, then parses both schemas, and returns nullopt
 * at the first step that fails.
 */
#include "flows/pinned_revisions.h"

#include "agents/agent_store.h"

namespace orvia::gateway::flows {

RevisionLookup pinned_revisions(store::Database& db, std::string owner_oid) {
  // The database is captured by reference and must outlive the lookup.
  return [&db, owner_oid = std::move(owner_oid)](
             const std::string& revision_id) -> std::optional<PinnedRevision> {
    const auto revision = agents::load_revision(db, revision_id);
    if (!revision || !revision->published_version) return std::nullopt;
    const auto agent = agents::load_agent(db, revision->agent_id);
    if (!agent || agent->status == "archived") return std::nullopt;
    // Visibility matters for other people's agents; the owner's own pass in any status but
    // archived.
    const bool shared = agent->config.value("visibility", "") == "company" &&
                        (agent->status == "published" || agent->status == "suspended");
    if (agent->owner_oid != owner_oid && !shared) return std::nullopt;
    auto inputs =
        read_fields(revision->config.value("inputSchema", Json()), kMaxAgentSchemaProperties);
    auto outputs =
        read_fields(revision->config.value("outputSchema", Json()), kMaxAgentSchemaProperties);
    if (!inputs || !outputs) return std::nullopt;
    return PinnedRevision{revision->config.value("name", ""), std::move(*inputs),
                          std::move(*outputs)};
  };
}

}  // namespace orvia::gateway::flows
