#pragma once

#include <optional>

#include "agents/agent_store.h"
#include "http/responses.h"
#include "http/router.h"

namespace orvia::gateway::agents {

class RunEngine;

// Every /chat/agents… and /chat/agent-runs… route: agents, drafts, revisions, runs and tests.
void add_routes(http::Router& router, RunEngine& runs);

void add_agent_routes(http::Router& router);
void add_run_routes(http::Router& router, RunEngine& runs);
void add_test_run_routes(http::Router& router, RunEngine& runs);

// Path pattern of an id in an agents route.
inline constexpr const char* kId =
    "([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})";

// An id from a path as the store keeps it: ids are issued in lower case and match in any case.
std::string stored_id(std::string id);

enum class Need {
  read,    // the owner, or anyone for a published company agent
  change,  // the owner only
};

// The agent named by the first path parameter when the caller may do what they need with it;
// otherwise a 404 (unknown, archived or another person's private agent) or 403 answer and
// nothing. Callers hold the database lock.
std::optional<AgentRow> find_agent(http::Call& call, Need need);

}  // namespace orvia::gateway::agents
