#pragma once

#include <optional>

#include "flows/flow_store.h"

namespace orvia::gateway::flows {

// The wire forms of flows, revisions and activations (README.md beside this file).
Json draft_json(const FlowRow& flow);
Json flow_json(const FlowRow& flow, const std::optional<FlowRevisionRow>& latest,
               const std::optional<ActivationRow>& activation, bool with_draft);
Json revision_json(const FlowRevisionRow& revision);
// The activation with its revision's schedule; null when the flow was never scheduled.
Json activation_json(const std::optional<ActivationRow>& activation,
                     const std::optional<FlowRevisionRow>& revision);

// What a new flow's draft starts with.
Json empty_layout();
Json manual_trigger();

}  // namespace orvia::gateway::flows
