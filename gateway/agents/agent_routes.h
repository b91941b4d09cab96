#pragma once

#include <optional>

#include "agents/agent_store.h"
#include "http/responses.h"
#include "http/router.h"

namespace orvia::gateway::agents {

// Every /chat/agents… route: agents, drafts and revisions.
void add_agent_routes(http::Router& router);

// Path pattern of an id in an agents route.
inline constexpr const char* kId =
    "([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})";

enum class Need {
  read,    // the owner, or anyone for a published company agent
  change,  // the owner only
};

// The agent named by the first path parameter when the caller may do what they need with it;
// otherwise a 404 (unknown, archived or another person's private agent) or 403 answer and
// nothing. Callers hold the database lock.
std::optional<AgentRow> find_agent(http::Call& call, Need need);

}  // namespace orvia::gateway::agents
