#pragma once

#include "http/router.h"

namespace orvia::gateway::control {

// Test-control routes on the chat's records, for soak tests that check what the gateway did:
// GET /__test/chat/tool-runs?threadId=<id> answers {runs: [{callId, toolName, count}]}, count
// being how many times the call ran.
void add_chat_control_routes(http::Router& router);

}  // namespace orvia::gateway::control
