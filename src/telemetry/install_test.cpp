/*
 * Exercises installation and removal on real files under temporary home directories, through the
 * same commands the page uses. The Installer fixture covers the normal, repeated and partial runs,
 * and a parameterised suite covers refused input. The tests compare directory listings, file
 * contents and permission bits, so a stray file, a lost user setting or a wrong mode shows up as a
 * failure.
 */
#include "telemetry/install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "telemetry/claude_dir.hpp"
#include "telemetry/commands.hpp"
#include "telemetry/hook_script.hpp"
#include "telemetry/settings_merge.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_files.hpp"

namespace orvia::telemetry {
namespace {

using settings_merge::Document;
using testing::file_names;
using testing::mode_of;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

const std::string kDevelopmentIngest = "http://127.0.0.1:47800/v1/telemetry/client";
const std::string kProductionIngest = "https://gateway.orvia.example/v1/telemetry/client";
// The tests pass this list in place of the deployment settings.
const std::vector<std::string> kAllowed{kDevelopmentIngest, kProductionIngest};

// A temporary home directory that HOME points at for the test's duration.
class Installer : public ::testing::Test {
 protected:
  Installer() : home_env_("HOME", home_.path().string()), profile_env_("USERPROFILE", {}) {}

  // The paths below spell out the file names instead of using the constants from install.hpp, so a
  // changed constant makes tests fail.
  std::filesystem::path claude() const { return home_.path() / ".claude"; }
  std::filesystem::path settings() const { return claude() / "settings.json"; }
  std::filesystem::path config() const { return claude() / "orvia-telemetry.json"; }
  std::filesystem::path script() const { return claude() / "orvia-telemetry-hook.mjs"; }
  std::string command() const { return "node '" + script().string() + "'"; }

  // Goes through telemetry_install, which brings in the HOME lookup and the embedded script.
  // Inside the fixture this name hides the free function install.
  static std::expected<void, std::string> install(std::string_view token = "tok",
                                                  std::string_view url = kProductionIngest) {
    return telemetry_install(token, url, kAllowed);
  }

  // Declared before the ScopedEnv members because members are initialised in declaration order and
  // the constructor needs this path for HOME. Destruction runs in reverse, so the variables are
  // dealt with before the directory goes.
  TempDir home_;

 private:
  ScopedEnv home_env_;
  ScopedEnv profile_env_;
};

TEST_F(Installer, FreshHomeGetsTheThreeFiles) {
  EXPECT_FALSE(telemetry_detect());
  // The spaces and the tab at the ends show that the token is stored untrimmed.
  const auto result = install("  secret token \t", kDevelopmentIngest);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(telemetry_detect());

  EXPECT_EQ(file_names(claude()),
            (std::vector<std::string>{"orvia-telemetry-hook.mjs", "orvia-telemetry.json",
                                      "settings.json"}));
  EXPECT_EQ(read_file(script()), hook_script());
  EXPECT_EQ(mode_of(script()), 0644u);
  // The tab appears as \t in the JSON text, and there is no newline after the closing brace.
  EXPECT_EQ(read_file(config()), "{\n  \"token\": \"  secret token \\t\",\n  \"ingest_url\": \"" +
                                     kDevelopmentIngest + "\"\n}");
  EXPECT_EQ(mode_of(config()), 0600u);
  EXPECT_EQ(mode_of(settings()), 0644u);
  const auto written = Document::parse(read_file(settings()));
  // The settings file did not exist before, so the Stop list holds the new hook at index 0.
  EXPECT_EQ(written["hooks"]["Stop"][0]["hooks"][0]["command"], command());
}

TEST_F(Installer, ExistingSettingsKeepTheirContentAndBecomeWorldReadable) {
  // With umask 077 a file created as 0644 would end up 0600, so the modes expected below require
  // publishing to set them explicitly.
  const auto old_umask = ::umask(077);
  std::filesystem::create_directory(claude());
  write_file(settings(), R"({"theme": "dark", "hooks": {"Stop": [{"matcher": "mine"}]}})");
  std::filesystem::permissions(
      settings(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Results are only collected here and checked after the umask is restored, because a failing
  // ASSERT returns at once and would leave the umask changed for later tests.
  const auto first = install();
  const auto first_text = read_file(settings());
  const auto second = install();
  ::umask(old_umask);

  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(mode_of(settings()), 0644u);
  EXPECT_EQ(mode_of(script()), 0644u);
  EXPECT_EQ(mode_of(config()), 0600u);
  // The second run must add no second hook and change no formatting.
  EXPECT_EQ(read_file(settings()), first_text);
  const auto written = Document::parse(first_text);
  // The user's first key is still first, so merging keeps the key order.
  EXPECT_EQ(written.begin().key(), "theme");
  // The user's entry stays at index 0 and the program's hook is appended after it.
  ASSERT_EQ(written["hooks"]["Stop"].size(), 2u);
  EXPECT_EQ(written["hooks"]["Stop"][0]["matcher"], "mine");
  EXPECT_EQ(written["hooks"]["Stop"][1]["hooks"][0]["command"], command());
}

struct RefusalCase {
  std::string name;
  std::string home_leaf;  // the home directory's name under the temporary root
  std::string token;
  std::string url;
  std::string expected;  // "{hook}" stands for the hook path
};

// Gives GoogleTest a short name to print in place of the whole struct.
void PrintTo(const RefusalCase& test, std::ostream* out) { *out << test.name; }

class InstallRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(InstallRefusals, RefuseBeforeWritingAnything) {
  const RefusalCase& test = GetParam();
  TempDir root;
  const auto home = root.path() / test.home_leaf;
  std::filesystem::create_directory(home);
  // USERPROFILE needs no change, since a non-empty HOME is used first.
  ScopedEnv home_env("HOME", home.string());

  const auto result = telemetry_install(test.token, test.url, kAllowed);
  ASSERT_FALSE(result.has_value());
  std::string expected = test.expected;
  // The path depends on the temporary directory, so it is filled in at run time; 6 is the length
  // of "{hook}".
  if (const auto at = expected.find("{hook}"); at != std::string::npos) {
    expected.replace(at, 6, (home / ".claude" / "orvia-telemetry-hook.mjs").string());
  }
  EXPECT_EQ(result.error(), expected);
  // Not even the .claude directory may have been created.
  EXPECT_TRUE(std::filesystem::is_empty(home));
}

// The rows follow the order of the checks in install: token, URL, then hook path, where a row for
// a later check passes the earlier ones. In the path rows, "o'brien" would end the single-quoted
// argument, the accented name is valid UTF-8 but outside the allowed characters, and the byte 0xFF
// can never occur in valid UTF-8, so it gets the other message.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallRefusals,
    ::testing::Values(
        RefusalCase{"SpacesOnlyToken", "home", " \t ", kProductionIngest,
                    "refusing to install an empty telemetry token"},
        RefusalCase{"EmptyToken", "home", "", kProductionIngest,
                    "refusing to install an empty telemetry token"},
        RefusalCase{"TrailingSlash", "home", "tok", kProductionIngest + "/",
                    "ingest_url \"" + kProductionIngest +
                        "/\" is not an allowed Orvia gateway ingest endpoint"},
        RefusalCase{"QuotesAndBackslashesEscaped", "home", "tok", R"(https://x/"a\b)",
                    R"(ingest_url "https://x/\"a\\b" is not an allowed Orvia gateway ingest )"
                    "endpoint"},
        RefusalCase{"SingleQuoteInHome", "o'brien", "tok", kProductionIngest,
                    "hook path \"{hook}\" contains characters unsafe to interpolate into a shell "
                    "command"},
        RefusalCase{"NonAsciiHome", "jos\xc3\xa9", "tok", kProductionIngest,
                    "hook path \"{hook}\" contains characters unsafe to interpolate into a shell "
                    "command"},
        RefusalCase{"DollarInHome", "a$b", "tok", kProductionIngest,
                    "hook path \"{hook}\" contains characters unsafe to interpolate into a shell "
                    "command"},
        RefusalCase{"InvalidUtf8Home", "bad\xff", "tok", kProductionIngest,
                    "hook path is not valid UTF-8"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Installer, InvalidSettingsAreNeverOverwrittenNorAnythingElseTouched) {
  std::filesystem::create_directory(claude());
  write_file(settings(), "{ \"theme\": ");
  write_file(config(), "old config");
  write_file(script(), "old script");

  // Both commands run in turn on the same files, so neither may change them.
  for (const auto& result : {install(), telemetry_uninstall()}) {
    ASSERT_FALSE(result.has_value());
    // Only the start is compared, because the parser's own description follows the bracket.
    EXPECT_TRUE(result.error().starts_with(settings().string() + " is not valid JSON ("))
        << result.error();
  }
  EXPECT_EQ(read_file(settings()), "{ \"theme\": ");
  EXPECT_EQ(read_file(config()), "old config");
  EXPECT_EQ(read_file(script()), "old script");
  // Three names means no temporary file was left behind.
  EXPECT_EQ(file_names(claude()).size(), 3u);
}

TEST_F(Installer, InstallingAgainRepairsAPartialInstallation) {
  std::filesystem::create_directories(config());  // the config cannot replace a directory
  // Makes the directory non-empty as well, so it cannot be replaced even by a call that accepts
  // empty ones.
  write_file(config() / "occupied", "");

  const auto failed = install();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "Is a directory (os error 21)");
  // The script was published before the configuration failed, and settings.json is absent because
  // it comes last.
  EXPECT_EQ(file_names(claude()),
            (std::vector<std::string>{"orvia-telemetry-hook.mjs", "orvia-telemetry.json"}));

  std::filesystem::remove_all(config());
  const auto repaired = install();
  ASSERT_TRUE(repaired.has_value()) << repaired.error();
  EXPECT_EQ(Document::parse(read_file(config()))["token"], "tok");
  // The failed run never reached the settings, so the repair adds exactly one hook.
  EXPECT_EQ(Document::parse(read_file(settings()))["hooks"]["Stop"].size(), 1u);
}

TEST_F(Installer, UninstallKeepsUserHooksAndIsRepeatable) {
  std::filesystem::create_directory(claude());
  write_file(settings(), R"({"hooks": {"Stop": [{"matcher": "mine"}]}, "z": 1})");
  ASSERT_TRUE(install().has_value());

  const auto first = telemetry_uninstall();
  ASSERT_TRUE(first.has_value()) << first.error();
  // The program's entry is gone and the user's is kept. The input was compact, so this also shows
  // that the file is written back with two-space indentation.
  const std::string expected = R"({
  "hooks": {
    "Stop": [
      {
        "matcher": "mine"
      }
    ]
  },
  "z": 1
})";
  EXPECT_EQ(read_file(settings()), expected);
  EXPECT_EQ(file_names(claude()), std::vector<std::string>{"settings.json"});

  // The script and configuration are already gone and the settings hold no hook of the program,
  // yet this must succeed and change nothing.
  const auto second = telemetry_uninstall();
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(read_file(settings()), expected);
}

TEST_F(Installer, UninstallWithoutSettingsRemovesOnlyTheProgramFiles) {
  std::filesystem::create_directory(claude());
  write_file(config(), "{}");
  write_file(script(), "");
  write_file(claude() / "other.json", "{}");

  const auto result = telemetry_uninstall();
  ASSERT_TRUE(result.has_value()) << result.error();
  // The unrelated file stays, and no settings.json is created just to record the removal.
  EXPECT_EQ(file_names(claude()), std::vector<std::string>{"other.json"});
}

TEST_F(Installer, UninstallStopsAtAFileItCannotRemove) {
  // A directory in place of the configuration must be reported, not deleted, even though it is
  // empty.
  std::filesystem::create_directories(config());
  write_file(script(), "");

  const auto result = telemetry_uninstall();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
  // The configuration is removed first, so its failure ends the call before the script is touched.
  EXPECT_TRUE(std::filesystem::exists(script()));
}

}  // namespace
}  // namespace orvia::telemetry
