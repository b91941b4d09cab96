#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "chat/assistant/tool_catalogue.h"

namespace orvia::gateway::chat {

enum class Effect { allow, ask, deny };

struct ToolSetting {
  Effect effect;
  std::optional<std::chrono::system_clock::time_point> expires_at;
};

struct ConnectorRule {
  std::string connector;
  std::string capability;  // "all", "read", "write" or "unclassified"
  Effect effect;
};

std::optional<Effect> parse_effect(std::string_view text);
std::string_view effect_name(Effect effect);
bool is_approval_mode(std::string_view text);
bool is_capability(std::string_view text);

// The rule that covers a tool of this connector and tier: the one for exactly its tier, else the
// connector's "all" rule, which does not lift unclassified tools to allow.
const ConnectorRule* applicable_rule(const std::vector<ConnectorRule>& rules,
                                     std::string_view connector, Tier tier);

// Whether a call of this tool runs, asks first or is hidden, by the user's own setting, the
// irreversibility floor, the connector rule and the thread's approval mode, in that order.
Effect decide(const ToolInfo& tool, const std::optional<ToolSetting>& setting,
              const std::vector<ConnectorRule>& rules, std::string_view approval_mode,
              std::chrono::system_clock::time_point now);

}  // namespace orvia::gateway::chat
