/*
 * Tells signed-in callers which authoring features this gateway offers, as a fixed JSON object.
 * The handler reads neither the request nor the database, so a flag changes only by editing it
 * here, together with the routes it stands for.
 */
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Json;

void authoring_capabilities(http::Call& call) {
  // A flag turns true when this gateway serves the routes behind it.
  http::send_json(call.res, 200,
                  Json{{"schemaVersion", 1},
                       {"agentToolScopeV1", true},
                       {"agentPlansV1", false},
                       {"agentRevisionsV1", true},
                       {"draftRunV1", true},
                       {"draftRunRestoreV1", true},
                       {"flowAuthoringV1", false},
                       {"flowManualRunsV1", false},
                       {"flowSchedulesV1", false},
                       {"flowActionsV1", false},
                       {"flowBranchesV1", false},
                       {"flowReviewV1", false},
                       {"flowConversationV1", false}});
}

}  // namespace

// Adds this single route; threads, turns and the rest are registered by add_routes in the chat
// namespace.
void add_chat_routes(http::Router& router) {
  router.add("GET", "/chat/authoring-capabilities", http::Access::signed_in,
             authoring_capabilities);
}

}  // namespace orvia::gateway::routes
