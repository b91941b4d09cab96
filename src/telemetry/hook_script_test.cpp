/*
 * Compares the embedded script with its source file; the emptiness check keeps two empty strings
 * from passing as equal.
 */
#include "telemetry/hook_script.hpp"

#include <gtest/gtest.h>

#include "testing/temp_files.hpp"

namespace orvia::telemetry {
namespace {

TEST(HookScript, EmbedsTheScriptByteForByte) {
  const std::string source = testing::read_file(ORVIA_TELEMETRY_HOOK_SCRIPT_SOURCE);
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(hook_script(), source);
}

}  // namespace
}  // namespace orvia::telemetry
