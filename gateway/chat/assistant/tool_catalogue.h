#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvia::gateway::chat {

using Json = nlohmann::ordered_json;

enum class Tier { read, write, unclassified };

struct ToolInfo {
  std::string_view name;
  std::string_view title;
  std::string_view description;
  Tier tier;
  bool destructive;
  bool irreversible;
  std::string_view connector;
};

inline constexpr std::string_view kQuestionTool = "ask_human";
// Hands a SKILL.md draft to the studio; it saves nothing, so it runs without an approval.
inline constexpr std::string_view kSkillDraftTool = "draft_skill";

// The assistant's own tools that show a card in the conversation: they act on nothing outside
// it, so they run without a permission decision and are not listed with the connector tools.
bool is_conversation_tool(std::string_view name);

// The tools the scripted assistant can call and the user can set permissions on.
std::span<const ToolInfo> tool_catalogue();
const ToolInfo* find_tool(std::string_view name);
std::string_view tier_name(Tier tier);
Json tool_json(const ToolInfo& tool);

// What running the tool gives; deterministic, so scripted conversations can be asserted on.
Json run_tool(std::string_view name, const Json& input);

}  // namespace orvia::gateway::chat
