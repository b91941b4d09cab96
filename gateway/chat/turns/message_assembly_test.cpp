/*
 * Drives MessageAssembly with hand-written chunk lists and compares the message it builds with the
 * expected JSON. The helper seeds an assembly with a start message and applies the chunks in list
 * order; each test then inspects the returned assembly. One test covers text, tool, approval and
 * data chunks from an empty message, the other covers a tool call id that occurs in two steps.
 */
#include "chat/turns/message_assembly.h"

#include <gtest/gtest.h>

namespace orvia::gateway::chat {
namespace {

// Order matters, because later chunks refer by id to parts that earlier ones opened.
MessageAssembly assemble(const Json& start, const std::vector<Json>& chunks) {
  MessageAssembly assembly(start);
  for (const auto& chunk : chunks) assembly.apply(chunk);
  return assembly;
}

TEST(MessageAssembly, gateway_chat_builds_text_and_tool_parts_like_the_client) {
  // The delta for "unknown" has no text-start before it and must leave no trace in the text.
  const auto assembly = assemble(
      {{"id", ""}, {"role", "assistant"}},
      {{{"type", "start"}, {"messageId", "m1"}},
       {{"type", "start-step"}},
       {{"type", "text-start"}, {"id", "t"}},
       {{"type", "text-delta"}, {"id", "t"}, {"delta", "Hello "}},
       {{"type", "text-delta"}, {"id", "unknown"}, {"delta", "lost"}},
       {{"type", "text-delta"}, {"id", "t"}, {"delta", "there"}},
       {{"type", "text-end"}, {"id", "t"}},
       {{"type", "tool-input-start"}, {"toolCallId", "c1"}, {"toolName", "jira_create_issue"}},
       {{"type", "tool-input-delta"}, {"toolCallId", "c1"}, {"inputTextDelta", "{\"a\":"}},
       {{"type", "tool-input-delta"}, {"toolCallId", "c1"}, {"inputTextDelta", "1}"}},
       {{"type", "tool-approval-request"},
        {"approvalId", "ap"},
        {"toolCallId", "c1"},
        {"reason", "run_code_taint"}},
       {{"type", "tool-approval-response"}, {"approvalId", "ap"}, {"approved", false}},
       {{"type", "tool-output-denied"}, {"toolCallId", "c1"}},
       {{"type", "data-approval-reason"}, {"id", "ap"}, {"data", 1}},
       {{"type", "data-approval-reason"}, {"id", "ap"}, {"data", 2}},
       {{"type", "data-turn-status"}, {"data", {}}, {"transient", true}},
       {{"type", "finish"}, {"messageMetadata", {{"k", "v"}}}}});
  // The input pieces join to {"a":1} without a tool-input-available chunk, the second data part
  // with id "ap" replaces the first, and the transient status adds no part.
  const Json expected = {
      {"id", "m1"},
      {"role", "assistant"},
      {"parts",
       {{{"type", "step-start"}},
        {{"type", "text"}, {"text", "Hello there"}, {"state", "done"}},
        {{"type", "tool-jira_create_issue"},
         {"toolCallId", "c1"},
         {"state", "output-denied"},
         {"input", {{"a", 1}}},
         {"approval", {{"id", "ap"}, {"reason", "run_code_taint"}, {"approved", false}}}},
        {{"type", "data-approval-reason"}, {"id", "ap"}, {"data", 2}}}},
      {"metadata", {{"k", "v"}}}};
  EXPECT_EQ(assembly.message(), expected);
}

TEST(MessageAssembly, gateway_chat_tool_chunks_find_the_call_in_the_current_step_first) {
  // This finished call sits at index 1 and must stay as it is when the new step reuses its id.
  const Json tool = {{"type", "tool-x"}, {"toolCallId", "same"}, {"state", "output-available"}};
  const auto assembly =
      assemble({{"id", "m"}, {"role", "assistant"}, {"parts", {{{"type", "step-start"}}, tool}}},
               {{{"type", "start-step"}},
                {{"type", "tool-input-start"}, {"toolCallId", "same"}, {"toolName", "x"}},
                {{"type", "tool-output-error"}, {"toolCallId", "same"}, {"errorText", "boom"}},
                {{"type", "start-step"}},
                {{"type", "text-start"}, {"id", "t"}},
                {{"type", "reset-step"}}});
  // Indexes 0 and 1 come from the start message, 2 and 3 from the second step, and 4 is the third
  // step-start. The reset removes the text opened after it but keeps the step-start, hence five
  // parts.
  const auto& parts = assembly.message()["parts"];
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[1], tool);
  EXPECT_EQ(parts[3]["state"], "output-error");
  EXPECT_EQ(parts[4]["type"], "step-start");
}

}  // namespace
}  // namespace orvia::gateway::chat
