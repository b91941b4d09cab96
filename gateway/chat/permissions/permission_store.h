/*
 * Declares the two reads that supply a user's stored tool permissions: one tool's setting, or
 * nothing, and the user's connector rules, possibly an empty list.
 */
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "chat/permissions/approval_policy.h"
#include "store/database.h"

namespace orvia::gateway::chat {

// Callers hold the database lock.
std::optional<ToolSetting> load_tool_setting(store::Database& db, std::string_view owner_oid,
                                             std::string_view tool_name);
std::vector<ConnectorRule> load_connector_rules(store::Database& db, std::string_view owner_oid);

}  // namespace orvia::gateway::chat
