#pragma once

#include "http/router.h"

namespace orvia::gateway::agents {
class RunEngine;
}

namespace orvia::gateway::flows {

// Every /chat/flows… route: flows, drafts, publishing, revisions, schedule activation and runs,
// whose steps are agent runs on the agents' engine.
void add_flow_routes(http::Router& router, agents::RunEngine& runs);
void add_flow_run_routes(http::Router& router, agents::RunEngine& runs);

}  // namespace orvia::gateway::flows
