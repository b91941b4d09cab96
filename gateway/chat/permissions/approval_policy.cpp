/*
 * Decides whether a tool call runs, asks or is denied. decide works from the most specific source
 * to the most general and stops at the first that settles the matter, using applicable_rule to
 * reduce the connector rules to at most one. The remaining functions convert or check the text
 * forms of effects, modes and capabilities.
 */
#include "chat/permissions/approval_policy.h"

namespace orvia::gateway::chat {

std::optional<Effect> parse_effect(std::string_view text) {
  if (text == "allow") return Effect::allow;
  if (text == "ask") return Effect::ask;
  if (text == "deny") return Effect::deny;
  return std::nullopt;
}

std::string_view effect_name(Effect effect) {
  switch (effect) {
    case Effect::allow:
      return "allow";
    case Effect::ask:
      return "ask";
    case Effect::deny:
      return "deny";
  }
  return "ask";
}

bool is_approval_mode(std::string_view text) {
  return text == "ask" || text == "reads" || text == "all";
}

bool is_capability(std::string_view text) {
  return text == "all" || text == "read" || text == "write" || text == "unclassified";
}

const ConnectorRule* applicable_rule(const std::vector<ConnectorRule>& rules,
                                     std::string_view connector, Tier tier) {
  const ConnectorRule* all = nullptr;
  for (const auto& rule : rules) {
    if (rule.connector != connector) continue;
    // An exact tier match returns at once, whatever the order of the rules. An "all" rule is only
    // remembered, and a later one replaces an earlier one.
    if (rule.capability == tier_name(tier)) return &rule;
    if (rule.capability == "all") all = &rule;
  }
  // Returning null lets the approval mode decide, so a blanket allow does not cover a tool whose
  // effects are unknown. Blanket ask and deny rules still apply.
  if (all != nullptr && all->effect == Effect::allow && tier == Tier::unclassified) return nullptr;
  return all;
}

Effect decide(const ToolInfo& tool, const std::optional<ToolSetting>& setting,
              const std::vector<ConnectorRule>& rules, std::string_view approval_mode,
              std::chrono::system_clock::time_point now) {
  // An expiry equal to now already counts as lapsed, and a setting without an expiry does not
  // lapse.
  const bool lapsed = setting && setting->expires_at && *setting->expires_at <= now;
  if (setting && !lapsed) return setting->effect;
  const ConnectorRule* rule = applicable_rule(rules, tool.connector, tool.tier);
  // Without a deny rule, an irreversible tool asks even under an allow rule or mode "all". The
  // user's own setting was handled above, so it can still override this.
  if (tool.irreversible && (rule == nullptr || rule->effect != Effect::deny)) return Effect::ask;
  if (rule != nullptr) return rule->effect;
  if (approval_mode == "all") return Effect::allow;
  if (approval_mode == "reads" && tool.tier == Tier::read) return Effect::allow;
  return Effect::ask;
}

}  // namespace orvia::gateway::chat
