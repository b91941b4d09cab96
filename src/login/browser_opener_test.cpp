#include "login/browser_opener.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "process/engine_environment.hpp"
#include "testing/scoped_env.hpp"

namespace orvia::login {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<std::vector<std::string>>;

// The last two rows show the edges: "::  a   b  ::" drops empty commands and words, leaving a, b
// and the URL, while in "x%sy" the marker is only part of a word, so the URL is appended.
TEST(BrowserCommandLines, BrowserVariableComesBeforeXdgOpen) {
  const std::string url = "https://g.example/auth/login?redirect_uri=x";
  struct Case {
    std::string browser;
    Commands commands;
  };
  const Case cases[] = {
      {"", {{"xdg-open", url}}},
      {"firefox", {{"firefox", url}, {"xdg-open", url}}},
      {"firefox --new-window:chromium",
       {{"firefox", "--new-window", url}, {"chromium", url}, {"xdg-open", url}}},
      {"open %s --flag", {{"open", url, "--flag"}, {"xdg-open", url}}},
      {"::  a   b  ::", {{"a", "b", url}, {"xdg-open", url}}},
      {"x%sy", {{"x%sy", url}, {"xdg-open", url}}},
  };
  for (const auto& [browser, commands] : cases) {
    EXPECT_EQ(browser_command_lines(browser, url), commands) << "BROWSER=" << browser;
  }
}

// Runs a test body with BROWSER and PATH set, restoring both afterwards.
class SystemBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvia-browser-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so `pattern` has to be a
    // mutable buffer.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    saved_browser_ = saved("BROWSER");
    saved_path_ = saved("PATH");
  }
  void TearDown() override {
    restore("BROWSER", saved_browser_);
    restore("PATH", saved_path_);
    std::filesystem::remove_all(dir_);
  }

  // Takes a copy, since a later setenv can invalidate the pointer getenv returned; nullopt records
  // that the variable was unset, which restore turns back into unsetenv.
  static std::optional<std::string> saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  // A stand-in browser that writes its arguments, one per line, to `output` (shell built-ins
  // only, as PATH may point nowhere useful).
  std::filesystem::path write_script(const std::string& name, const std::filesystem::path& output) {
    const auto script = dir_ / name;
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << output.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
  }

  static std::optional<std::string> wait_for_file(const std::filesystem::path& path) {
    for (auto waited = 0ms; waited < 10s; waited += 20ms) {
      // The shell creates the output file empty before printf fills it, so existence alone is not
      // enough.
      if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) {
        std::stringstream content;
        content << std::ifstream(path).rdbuf();
        return content.str();
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  // True once no child of this process is left, finished or not; peeks without reaping.
  static bool children_all_reaped() {
    for (auto waited = 0ms; waited < 10s; waited += 20ms) {
      siginfo_t info{};
      // waitid returns 0 while a child is still running or waiting to be reaped; only ECHILD means
      // none is left. WNOWAIT keeps this check from reaping the child itself, which would hide a
      // missing wait in the opener.
      if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) {
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  std::filesystem::path dir_;
  std::optional<std::string> saved_browser_;
  std::optional<std::string> saved_path_;
};

// The first command does not exist, so passing also shows that the opener moves on to the next
// entry.
TEST_F(SystemBrowser, StartsTheBrowserCommandWithoutAShell) {
  const auto output = dir_ / "arguments";
  const auto script = write_script("browser", output);
  // A URL full of shell syntax must arrive as one untouched argument.
  const std::string url = "https://g.example/a?x=1&y=$(touch pwned);`id` 'q' \"d\" *";
  ::setenv("BROWSER", ("missing-browser-for-test:" + script.string() + " --new %s").c_str(), 1);

  ASSERT_TRUE(open_in_system_browser(url).has_value());
  EXPECT_EQ(wait_for_file(output), "--new\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
  // The touch would use a relative name and so write to the shell's working directory, hence this
  // second check.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_TRUE(children_all_reaped());
}

// A variable set through set_for_engine must not reach the browser, while the user's own must. The
// script prints "unset" only if the engine variable is absent altogether; an empty value would
// print an empty line.
TEST_F(SystemBrowser, LeavesTheEngineSettingsBehind) {
  const testing::ScopedEnv engine("ORVIA_TEST_ENGINE_TUNING", std::nullopt);
  const testing::ScopedEnv users("ORVIA_TEST_USER_SETTING", "kept");
  process::set_for_engine("ORVIA_TEST_ENGINE_TUNING", "1");
  const auto output = dir_ / "environment";
  const auto script = dir_ / "browser";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"${ORVIA_TEST_ENGINE_TUNING-unset}\" "
                           "\"$ORVIA_TEST_USER_SETTING\" > '"
                        << output.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ::setenv("BROWSER", script.c_str(), 1);

  ASSERT_TRUE(open_in_system_browser("https://g.example/").has_value());
  EXPECT_EQ(wait_for_file(output), "unset\nkept\n");
  EXPECT_TRUE(children_all_reaped());
}

TEST_F(SystemBrowser, FallsBackToXdgOpenThenReportsFailure) {
  const auto output = dir_ / "xdg-arguments";
  write_script("xdg-open", output);
  ::setenv("BROWSER", "missing-browser-for-test", 1);
  ::setenv("PATH", dir_.c_str(), 1);
  ASSERT_TRUE(open_in_system_browser("https://g.example/").has_value());
  EXPECT_EQ(wait_for_file(output), "https://g.example/\n");
  EXPECT_TRUE(children_all_reaped());

  std::filesystem::remove(dir_ / "xdg-open");
  const auto failed = open_in_system_browser("https://g.example/");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(),
            "missing-browser-for-test: No such file or directory (os error 2); "
            "xdg-open: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvia::login
