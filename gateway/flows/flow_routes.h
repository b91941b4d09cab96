#pragma once

#include "http/router.h"

namespace orvia::gateway::flows {

// Every /chat/flows… route: flows, drafts, publishing, revisions and schedule activation.
void add_flow_routes(http::Router& router);

}  // namespace orvia::gateway::flows
