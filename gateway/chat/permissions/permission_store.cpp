/*
 * Reads one user's stored tool permissions: the setting for a single tool, or the list of rules
 * per connector and capability. Both loaders pass the stored effect through parse_effect and drop
 * a row whose effect it does not recognise, as if the row were absent. An expiry is only turned
 * into a time point here; no comparison with the clock takes place.
 */
#include "chat/permissions/permission_store.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvia::gateway::chat {

namespace {

// Reads the gateway's own ISO 8601 UTC form to the second.
std::optional<std::chrono::system_clock::time_point> parse_time(const std::string& text) {
  std::tm parts{};
  // All six numbers must be read, so a bare date such as "2026-01-01" gives 3 and no time.
  // Whatever follows the seconds, such as ".000Z", is ignored.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &parts.tm_year, &parts.tm_mon,
                  &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6) {
    return std::nullopt;
  }
  // std::tm counts years from 1900 and months from 0, so 2026-01 becomes 126 and 0.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  // timegm takes the fields as UTC, where mktime would shift them by the host's time zone.
  return std::chrono::system_clock::from_time_t(timegm(&parts));
}

}  // namespace

std::optional<ToolSetting> load_tool_setting(store::Database& db, std::string_view owner_oid,
                                             std::string_view tool_name) {
  auto query = db.prepare(
      "SELECT effect, expires_at FROM chat_tool_permissions WHERE owner_oid = ? AND tool_name = ?");
  if (!query.bind(1, owner_oid).bind(2, tool_name).step()) return std::nullopt;
  const auto effect = parse_effect(query.text(0));
  if (!effect) return std::nullopt;
  ToolSetting setting{*effect, std::nullopt};
  if (const auto expires = query.optional_text(1)) {
    // An expiry that cannot be read counts as lapsed, so the call asks.
    setting.expires_at = parse_time(*expires).value_or(std::chrono::system_clock::time_point{});
  }
  return setting;
}

std::vector<ConnectorRule> load_connector_rules(store::Database& db, std::string_view owner_oid) {
  auto query = db.prepare(
      "SELECT connector, capability, effect FROM chat_connector_rules WHERE owner_oid = ?");
  query.bind(1, owner_oid);
  std::vector<ConnectorRule> rules;
  while (query.step()) {
    if (const auto effect = parse_effect(query.text(2))) {
      rules.push_back({query.text(0), query.text(1), *effect});
    }
  }
  return rules;
}

}  // namespace orvia::gateway::chat
