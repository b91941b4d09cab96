#pragma once

#include <optional>
#include <string>

#include "flows/flow_store.h"
#include "http/router.h"

namespace orvia::gateway::flows {

// An id from a path as the store keeps it: ids are issued in lower case and match in any case.
std::string lower(std::string text);

// The flow named by the first path parameter when it is the caller's; otherwise a 404 answer
// (another person's flow is not told apart from an unknown one). Callers hold the database lock.
std::optional<FlowRow> find_flow(http::Call& call);

}  // namespace orvia::gateway::flows
