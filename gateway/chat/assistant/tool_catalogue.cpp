/*
 * Holds the fixed list of connector tools and the canned result of running a tool. Lookups and
 * tool_json read the constant table, and run_tool goes by name alone, so nothing here keeps state
 * or reaches a real service. Conversation tools are a separate list of names: find_tool returns
 * null for them, though run_tool answers several.
 */
#include "chat/assistant/tool_catalogue.h"

#include <algorithm>
#include <array>

namespace orvia::gateway::chat {

namespace {

// The two flags are destructive, then irreversible: posting to Slack is marked irreversible but
// not destructive. The text is literals and the table is static, so spans and pointers to it stay
// valid for the whole run.
constexpr std::array<ToolInfo, 5> kTools = {{
    {"confluence_search_pages", "Search Confluence", "Full-text search over wiki pages.",
     Tier::read, false, false, "atlassian"},
    {"jira_create_issue", "Create Jira issue", "Creates an issue in a Jira project.", Tier::write,
     false, false, "atlassian"},
    {"jira_search_issues", "Search Jira", "Finds Jira issues with a JQL query.", Tier::read, false,
     false, "atlassian"},
    {"rovo_search", "Rovo search", "Searches across connected Atlassian content.",
     Tier::unclassified, false, false, "rovo"},
    {"slack_post_message", "Post to Slack", "Posts a message to a Slack channel.", Tier::write,
     false, true, "slack"},
}};

constexpr std::array<std::string_view, 5> kConversationTools = {
    "ask_user", "propose_personal_memory", "documents_create", kSkillDraftTool,
    "propose_project_memory"};

}  // namespace

bool is_conversation_tool(std::string_view name) {
  return std::ranges::find(kConversationTools, name) != kConversationTools.end();
}

std::span<const ToolInfo> tool_catalogue() { return kTools; }

// A linear search by exact, case-sensitive name; callers must handle null for a name outside the
// table.
const ToolInfo* find_tool(std::string_view name) {
  for (const auto& tool : kTools) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

std::string_view tier_name(Tier tier) {
  switch (tier) {
    case Tier::read:
      return "read";
    case Tier::write:
      return "write";
    case Tier::unclassified:
      return "unclassified";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer; it then
  // counts as unclassified.
  return "unclassified";
}

Json tool_json(const ToolInfo& tool) {
  return {{"name", tool.name},
          {"title", tool.title},
          {"description", tool.description},
          {"tier", tier_name(tool.tier)},
          {"destructive", tool.destructive},
          {"irreversible", tool.irreversible},
          {"connector", tool.connector}};
}

// Where the result echoes a field, a missing one becomes "", but input must be a JSON object, as
// value() throws on other types.
Json run_tool(std::string_view name, const Json& input) {
  if (name == "jira_search_issues") {
    // The scripted answers in scenario_step quote these keys and the page title below as fixed
    // text, so the two must agree.
    return {
        {"issues", Json::array({{{"key", "ORV-101"}, {"summary", "Sign-in page times out on VPN"}},
                                {{"key", "ORV-117"}, {"summary", "Export drops the last row"}}})}};
  }
  if (name == "confluence_search_pages") {
    return {{"pages", Json::array({{{"title", "Release checklist"},
                                    {"url", "https://wiki.brinwell.example/x/release"}}})}};
  }
  if (name == "jira_create_issue") {
    return {{"key", "ORV-142"},
            {"summary", input.value("summary", "")},
            {"url", "https://jira.brinwell.example/browse/ORV-142"}};
  }
  if (name == kSkillDraftTool) return {{"status", "drafted"}, {"name", input.value("name", "")}};
  if (name == "slack_post_message") return {{"ok", true}, {"channel", input.value("channel", "")}};
  if (name == "ask_user") return {{"shown", true}};
  if (name == "propose_personal_memory" || name == "propose_project_memory") {
    return {{"proposal", {{"text", input.value("text", "")}}}};
  }
  // Names without a branch of their own end here, rovo_search among them, with an empty result
  // instead of an error.
  return {{"results", Json::array()}};
}

}  // namespace orvia::gateway::chat
