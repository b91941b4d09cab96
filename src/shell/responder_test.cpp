/*
 * Checks the settlement rules of Responder by recording what its callback receives in a vector, so
 * both the number of calls and their contents can be compared.
 */
#include "shell/responder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia::shell {
namespace {

struct Outcome {
  bool ok;
  std::string json;
};

TEST(Responder, SettlesOnceAcrossCopies) {
  std::vector<Outcome> outcomes;
  Responder first([&](bool ok, std::string json) { outcomes.push_back({ok, json}); });
  Responder second = first;
  // "b" comes before "a" on purpose: the expected text shows that keys keep insertion order.
  second.resolve(nlohmann::ordered_json{{"b", 1}, {"a", 2}});
  first.reject("too late");
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].ok);
  EXPECT_EQ(outcomes[0].json, R"({"b":1,"a":2})");
}

TEST(Responder, DroppingAnUnsettledCallRejectsIt) {
  std::vector<Outcome> outcomes;
  {
    // This is the only copy, so the end of the block drops the shared state.
    Responder responder([&](bool ok, std::string json) { outcomes.push_back({ok, json}); });
  }
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].ok);
  EXPECT_EQ(outcomes[0].json, R"("the call ended without an answer")");
}

TEST(Responder, RejectionIsAJsonStringEvenForInvalidUtf8) {
  std::vector<Outcome> outcomes;
  Responder responder([&](bool ok, std::string json) { outcomes.push_back({ok, json}); });
  responder.reject("bad \xff byte \"quoted\"");
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].ok);
  // The lone 0xFF byte becomes U+FFFD, the bytes EF BF BD, and the inner quotes are escaped.
  EXPECT_EQ(outcomes[0].json, "\"bad \xEF\xBF\xBD byte \\\"quoted\\\"\"");
}

}  // namespace
}  // namespace orvia::shell
