#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "shell/window_shell.hpp"

namespace orvia {

// The program's own native commands, as functions so the handler can be exercised alone.
struct ProgramCommands {
  std::function<bool()> telemetry_detect;
  std::function<std::expected<void, std::string>(std::string_view token,
                                                 std::string_view ingest_url)>
      telemetry_install;
  std::function<std::expected<void, std::string>()> telemetry_uninstall;
  // Starts the sign-in and returns at once; `respond` is settled when it finishes.
  std::function<void(std::string gateway_base_url, shell::Responder respond)> begin_desktop_login;
};

// Runs `call` when its name is one of the program's commands (compared exactly) and returns true;
// returns false, leaving the call unanswered, for any other name.
bool handle_command(const ProgramCommands& commands, const shell::Call& call);

}  // namespace orvia
