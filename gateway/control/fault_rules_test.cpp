#include "control/fault_rules.h"

#include <gtest/gtest.h>

namespace orvia::gateway::control {
namespace {

TEST(FaultRules, StatusRulesAndStreamDropsAreConsumedSeparately) {
  FaultRules rules;
  FaultRule status;
  status.method = "GET";
  status.path = "/api/*";
  status.status = 502;
  status.remaining = 2;
  rules.add(status);
  FaultRule drop;
  drop.path = "/chat/threads/*/messages";
  drop.drop_stream_after_events = 3;
  rules.add(drop);

  EXPECT_FALSE(rules.take("POST", "/api/me"));  // other method
  EXPECT_FALSE(rules.take("GET", "/chat/x"));   // other path
  // A stream-drop rule is left for the stream, not answered as a fault.
  EXPECT_FALSE(rules.take("POST", "/chat/threads/t1/messages"));
  EXPECT_EQ(rules.take_stream_drop("POST", "/chat/threads/t1/messages"), 3);
  EXPECT_FALSE(rules.take_stream_drop("POST", "/chat/threads/t1/messages"));

  EXPECT_EQ(rules.take("GET", "/api/people/x/photo")->status, 502);  // * spans slashes
  EXPECT_EQ(rules.take("GET", "/api/me")->status, 502);
  EXPECT_FALSE(rules.take("GET", "/api/me"));
  EXPECT_TRUE(rules.list().empty());
}

}  // namespace
}  // namespace orvia::gateway::control
