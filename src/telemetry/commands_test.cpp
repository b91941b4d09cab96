/*
 * Tests the directory lookup and the commands built on it under controlled environment variables.
 * The ScopedEnv objects are local to a loop pass or a test, so one case's values are not meant to
 * reach the next.
 */
#include "telemetry/commands.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "telemetry/claude_dir.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_files.hpp"

namespace orvia::telemetry {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

TEST(ClaudeDir, HomeThenUserProfileThenNone) {
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> profile;
    std::optional<std::filesystem::path> expected;
  };
  const std::vector<Case> cases{
      {"/h", "/p", "/h/.claude"},
      {"", "/p", "/p/.claude"},
      {std::nullopt, "/p", "/p/.claude"},
      {"", "", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& test : cases) {
    // Names the two inputs in a failure message, since the rows share one assertion.
    SCOPED_TRACE(test.home.value_or("<unset>") + " / " + test.profile.value_or("<unset>"));
    ScopedEnv home("HOME", test.home);
    ScopedEnv profile("USERPROFILE", test.profile);
    EXPECT_EQ(claude_dir(), test.expected);
  }
}

TEST(TelemetryCommands, WithoutAHomeDetectIsFalseAndTheOthersFail) {
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv profile("USERPROFILE", "");
  const std::vector<std::string> allowed{"https://g.example/v1/telemetry/client"};

  EXPECT_FALSE(telemetry_detect());
  // The token and URL would be accepted, so the missing home is the only reason left to fail.
  // USERPROFILE is empty rather than unset, which covers both ways of having no value.
  EXPECT_EQ(telemetry_install("tok", allowed[0], allowed).error(), "no HOME");
  EXPECT_EQ(telemetry_uninstall().error(), "no HOME");
}

TEST(TelemetryCommands, DetectSeesTheAgentDirectoryAsFileOrDirectory) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  EXPECT_FALSE(telemetry_detect());
  // A plain empty file is enough, as detection checks for existence and not for a directory.
  write_file(home.path() / ".claude", "");
  EXPECT_TRUE(telemetry_detect());
}

}  // namespace
}  // namespace orvia::telemetry
