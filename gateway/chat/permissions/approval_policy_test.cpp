/*
 * Checks the precedence inside decide with one table of cases. Each row combines a tool, an
 * optional own setting, connector rules and an approval mode, and the loop compares the decision
 * with the expected effect. Many rows choose a mode that would give a different result if the
 * setting, floor or rule under test were ignored.
 */
#include "chat/permissions/approval_policy.h"

#include <gtest/gtest.h>

namespace orvia::gateway::chat {
namespace {

using std::chrono::days;

// A fixed instant keeps the expiry cases independent of the real clock; they are set one day
// before or after it.
const auto kNow = std::chrono::system_clock::time_point{} + days(20000);

// Title and description stay empty in these tools because decide does not read them.
constexpr ToolInfo kRead{"jira_search_issues", "", "", Tier::read, false, false, "atlassian"};
constexpr ToolInfo kWrite{"jira_create_issue", "", "", Tier::write, false, false, "atlassian"};
// The one irreversible tool here, so the rows using it exercise the floor that asks first.
constexpr ToolInfo kIrreversible{"slack_post_message", "", "", Tier::write, false, true, "slack"};
constexpr ToolInfo kUnclassified{"atlassian_misc", "", "", Tier::unclassified, false, false,
                                 "atlassian"};

TEST(ApprovalPolicy, gateway_chat_decision_follows_setting_floor_rule_then_mode) {
  struct Case {
    const char* name;
    // A reference is enough because the tools are namespace-scope constants that outlive the
    // table.
    const ToolInfo& tool;
    std::optional<ToolSetting> setting;
    std::vector<ConnectorRule> rules;
    const char* mode;
    Effect expected;
  };
  // In the lapsed row, mode "all" would allow the call, so the expected ask shows that the floor
  // stepped in. In the unclassified row with an "all" allow rule, applying that rule would give
  // allow, while mode "reads" gives ask.
  const Case cases[] = {
      {"mode ask asks even for reads", kRead, std::nullopt, {}, "ask", Effect::ask},
      {"mode reads runs reads", kRead, std::nullopt, {}, "reads", Effect::allow},
      {"mode reads asks before writes", kWrite, std::nullopt, {}, "reads", Effect::ask},
      {"mode all runs writes", kWrite, std::nullopt, {}, "all", Effect::allow},
      {"own deny beats mode all", kWrite, ToolSetting{Effect::deny, {}}, {}, "all", Effect::deny},
      {"own allow lifts the irreversible floor",
       kIrreversible,
       ToolSetting{Effect::allow, kNow + days(1)},
       {},
       "ask",
       Effect::allow},
      {"a lapsed allow falls back to the floor",
       kIrreversible,
       ToolSetting{Effect::allow, kNow - days(1)},
       {},
       "all",
       Effect::ask},
      {"a write allow rule cannot lift the floor",
       kIrreversible,
       std::nullopt,
       {{"slack", "write", Effect::allow}},
       "all",
       Effect::ask},
      {"a deny rule applies under the floor",
       kIrreversible,
       std::nullopt,
       {{"slack", "write", Effect::deny}},
       "all",
       Effect::deny},
      {"the capability rule beats the all rule",
       kWrite,
       std::nullopt,
       {{"atlassian", "all", Effect::deny}, {"atlassian", "write", Effect::allow}},
       "ask",
       Effect::allow},
      {"the all rule covers reads",
       kRead,
       std::nullopt,
       {{"atlassian", "all", Effect::deny}},
       "all",
       Effect::deny},
      {"an all allow rule leaves unclassified tools to the mode",
       kUnclassified,
       std::nullopt,
       {{"atlassian", "all", Effect::allow}},
       "reads",
       Effect::ask},
      {"an all ask rule covers unclassified tools",
       kUnclassified,
       std::nullopt,
       {{"atlassian", "all", Effect::ask}},
       "all",
       Effect::ask},
      {"another connector's rule does not apply",
       kWrite,
       std::nullopt,
       {{"slack", "all", Effect::deny}},
       "all",
       Effect::allow},
  };
  for (const auto& c : cases) {
    // The row's name is added to a failure message, since the comparison alone would not tell
    // which case broke. EXPECT_EQ lets the remaining rows run.
    EXPECT_EQ(decide(c.tool, c.setting, c.rules, c.mode, kNow), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvia::gateway::chat
