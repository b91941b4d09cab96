#pragma once

#include <array>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::gateway::agents {

using Json = nlohmann::ordered_json;

// The fields a draft overlays on the record, in the order they are listed.
inline constexpr std::array<std::string_view, 12> kOverlayFields = {
    "name",          "description",     "icon",      "instructions", "modelPreference",
    "toolAllowlist", "unattendedTools", "skillRefs", "triggerKind",  "scheduleCron",
    "scheduleTz",    "approvalMode"};

// What a draft may hold: the overlay fields and the tool scope.
bool is_draft_field(std::string_view field);

// Every field of the record a client may write, in the order an agent is written out.
inline constexpr std::array<std::string_view, 19> kRecordFields = {
    "name",          "description",  "icon",
    "iconImageId",   "instructions", "modelPreference",
    "toolAllowlist", "toolScope",    "unattendedTools",
    "skillRefs",     "triggerKind",  "scheduleCron",
    "scheduleTz",    "approvalMode", "visibility",
    "departments",   "tags",         "inputSchema",
    "outputSchema"};

// A written value of `field` in its stored form (trimmed, sorted, canonical tags…), or the
// reason it is refused.
std::expected<Json, std::string> checked_value(std::string_view field, const Json& value);

// The record's fields with defaults for those a new agent leaves out.
Json default_config();

// The record with every overlay field (and the tool scope) the draft holds put in its place.
Json effective_config(const Json& config, const Json& draft);

// The tool scope of a configuration as `{mode}` or `{mode: "selected", names}`; nothing when it
// is unavailable (a scope of an unknown shape, or none where the executor contract needs one).
std::optional<Json> effective_tool_scope(const Json& config);

// The tools a run of this configuration calls, in order.
std::vector<std::string> run_tools(const Json& config);

// SHA-256 over what changes what a run does (not the name, art or schedule).
std::expected<std::string, std::string> behavior_hash(const Json& config);

}  // namespace orvia::gateway::agents
