#include "telemetry/hook_script.hpp"

#include <gtest/gtest.h>

#include "telemetry/test_support.hpp"

namespace orvia::telemetry {
namespace {

TEST(HookScript, EmbedsTheScriptByteForByte) {
  const std::string source = testing::read_text(ORVIA_TELEMETRY_HOOK_SCRIPT_SOURCE);
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(hook_script(), source);
}

}  // namespace
}  // namespace orvia::telemetry
