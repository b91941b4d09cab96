/*
 * Starts a browser for a URL by trying candidate commands in turn. browser_command_lines turns the
 * BROWSER value into argument vectors, and open_in_system_browser hands them to spawn_detached
 * until one starts, gathering the failures on the way. A command counts as started once
 * posix_spawnp succeeds; its later exit status is not looked at.
 */
#include "login/browser_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <ranges>
#include <thread>

#include "process/engine_environment.hpp"
#include "text/system_error_text.hpp"

namespace orvia::login {
namespace {

// The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split_skipping_empty(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (const auto part : std::views::split(text, separator)) {
    if (!part.empty()) {
      parts.emplace_back(part.begin(), part.end());
    }
  }
  return parts;
}

// Returns 0 once started, otherwise the spawn error number.
int spawn_detached(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& argument : command) {
    // The pointers borrow from `command`, which stays alive and unchanged until the spawn call
    // returns.
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const process::ProgramEnvironment environment;
  pid_t child = 0;
  const int error =
      ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environment.pointers());
  if (error != 0) {
    return error;
  }
  // The browser may run for hours; waiting for it on a thread of its own keeps it from
  // lingering as a zombie without holding up the caller.
  std::thread([child] {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

}  // namespace

std::vector<std::vector<std::string>> browser_command_lines(std::string_view browser_variable,
                                                            const std::string& url) {
  std::vector<std::vector<std::string>> commands;
  for (const auto command : split_skipping_empty(browser_variable, ':')) {
    std::vector<std::string> argv;
    bool url_placed = false;
    for (const auto word : split_skipping_empty(command, ' ')) {
      if (word == "%s") {
        argv.push_back(url);
        url_placed = true;
      } else {
        argv.emplace_back(word);
      }
    }
    if (argv.empty()) {
      continue;
    }
    // "firefox:chromium --new-window %s" gives firefox URL, then chromium --new-window URL. Only a
    // whole word "%s" is replaced.
    if (!url_placed) {
      argv.push_back(url);
    }
    commands.push_back(std::move(argv));
  }
  // Added even when the variable is empty, so there is at least one command to try.
  commands.push_back({"xdg-open", url});
  return commands;
}

std::expected<void, std::string> open_in_system_browser(const std::string& url) {
  const char* browser = std::getenv("BROWSER");
  std::string failures;
  for (const auto& command : browser_command_lines(browser ? browser : "", url)) {
    const int error = spawn_detached(command);
    if (error == 0) {
      return {};
    }
    if (!failures.empty()) {
      failures += "; ";
    }
    failures += command.front() + ": " + text::system_error_text(error);
  }
  return std::unexpected(failures);
}

}  // namespace orvia::login
