/*
 * Builds the JSON answers for flows, their revisions and their activations from database rows,
 * along with the layout and trigger a new draft starts from. Nothing here reads the database:
 * callers load the rows and pass nullopt for what does not exist, which mostly becomes an explicit
 * null so that clients find the same keys either way.
 */
#include "flows/flow_json.h"

namespace orvia::gateway::flows {

Json draft_json(const FlowRow& flow) {
  return {{"version", flow.draft_version},
          {"definition", flow.definition},
          {"layout", flow.layout},
          {"trigger", flow.trigger}};
}

Json flow_json(const FlowRow& flow, const std::optional<FlowRevisionRow>& latest,
               const std::optional<ActivationRow>& activation, bool with_draft) {
  Json out = {{"id", flow.id},
              {"name", flow.name},
              {"latestPublishedRevisionId", latest ? Json(latest->id) : Json(nullptr)},
              {"latestPublishedVersion", latest ? Json(latest->version) : Json(nullptr)},
              {"enabled", activation && activation->enabled},
              {"activeRevisionId", activation ? Json(activation->revision_id) : Json(nullptr)},
              {"version", flow.draft_version}};
  if (with_draft) out["draft"] = draft_json(flow);
  return out;
}

Json revision_json(const FlowRevisionRow& revision) {
  return {{"id", revision.id},
          {"flowId", revision.flow_id},
          {"version", revision.version},
          {"behaviorHash", revision.behavior_hash},
          {"definition", revision.definition},
          {"layout", revision.layout},
          {"trigger", revision.trigger},
          {"createdAt", revision.created_at}};
}

Json activation_json(const std::optional<ActivationRow>& activation,
                     const std::optional<FlowRevisionRow>& revision) {
  if (!activation) return nullptr;
  // With no revision the empty object makes the look-ups below fall back to a null cron, a null
  // timezone and empty inputs.
  const Json trigger = revision ? revision->trigger : Json::object();
  return {{"flowId", activation->flow_id},
          {"enabled", activation->enabled},
          {"activeRevisionId", activation->revision_id},
          {"nextRunAt", activation->next_run_at ? Json(*activation->next_run_at) : Json(nullptr)},
          {"cron", trigger.value("cron", Json(nullptr))},
          {"timezone", trigger.value("timezone", Json(nullptr))},
          {"inputs", trigger.value("inputs", Json::object())}};
}

Json empty_layout() {
  return {{"schemaVersion", 1},
          {"positions", Json::object()},
          {"viewport", {{"x", 0}, {"y", 0}, {"zoom", 1}}},
          {"collapsed", Json::array()}};
}

// The inner braces form a key and value pair, so this is the object {"kind": "manual"} and not an
// array.
Json manual_trigger() { return {{"kind", "manual"}}; }

}  // namespace orvia::gateway::flows
