/*
 * Checks that MessageAssembly turns a sequence of stream chunks into the expected message. One
 * test replays shared cases from a JSON file through apply() and compares the results without
 * regard to key order. The other mixes apply() with append_delta() to check that both paths follow
 * the same rules.
 */
#include "chat/turns/message_assembly.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orvia::gateway::chat {
namespace {

// The cases the client's assembly runs too: the stored message must be the one the browser showed.
const std::filesystem::path kCases =
    std::filesystem::path(__FILE__).parent_path() / "../../../tests/cases/message-assembly.json";

// Key order is not part of a message.
nlohmann::json unordered(const Json& value) { return nlohmann::json::parse(value.dump()); }

TEST(MessageAssembly, gateway_chat_assembles_every_shared_case_as_the_client_does) {
  std::ifstream file(kCases);
  ASSERT_TRUE(file) << "cannot read " << kCases;
  const Json cases = Json::parse(file).at("cases");
  ASSERT_FALSE(cases.empty());
  for (const auto& test : cases) {
    SCOPED_TRACE(test.at("name").get<std::string>());
    MessageAssembly assembly(
        test.value("start", Json{{"id", ""}, {"role", "assistant"}, {"parts", Json::array()}}));
    for (const auto& chunk : test.at("chunks")) assembly.apply(chunk);
    EXPECT_EQ(unordered(assembly.message()), unordered(test.at("message")));
  }
}

TEST(MessageAssembly, gateway_chat_streamed_deltas_apply_like_delta_chunks) {
  MessageAssembly assembly({{"id", "a1"}, {"role", "assistant"}});
  assembly.apply({{"type", "reasoning-start"}, {"id", "r"}});
  assembly.append_delta(true, "r", "hm");
  // Part r is open as reasoning, not as text, so this delta has nothing to extend and is skipped.
  assembly.append_delta(false, "r", "lost");
  assembly.apply({{"type", "error"}, {"errorText", "stop"}});
  // The error chunk ended the assembly, so the text stays hm and does not become hmm.
  assembly.append_delta(true, "r", "m");
  EXPECT_EQ(assembly.message()["parts"],
            Json::parse(R"([{"type":"reasoning","id":"r","text":"hm","state":"streaming"}])"));
}

}  // namespace
}  // namespace orvia::gateway::chat
