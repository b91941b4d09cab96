/*
 * Checks normalise_title() against a table of inputs and expected titles, covering collapsing,
 * trimming, empty results and the cut at 80 characters.
 */
#include "chat/threads/thread_store.h"

#include <gtest/gtest.h>

namespace orvia::gateway::chat {
namespace {

TEST(ThreadTitle, gateway_chat_titles_are_collapsed_trimmed_and_cut) {
  const std::string eighty_one(81, 'a');
  // 79 ASCII characters and then two-byte characters: the cut counts characters, not bytes.
  const std::string accented = std::string(79, 'b') + "\xC3\xA9\xC3\xA9";
  struct Case {
    std::string in;
    std::string out;
  };
  // "a\x01" and "b" are separate literals because \x01b would be read as the single character
  // 0x1B.
  const Case cases[] = {
      {"  plan\t\tthe \r\n week  ", "plan the week"},
      {"a\x01"
       "b",
       "a b"},
      {" \n\t ", ""},
      {eighty_one, std::string(80, 'a')},
      {std::string(79, 'c') + " dd", std::string(79, 'c')},
      {accented, std::string(79, 'b') + "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalise_title(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace orvia::gateway::chat
