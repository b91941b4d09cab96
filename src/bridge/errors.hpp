#pragma once

#include <string>
#include <string_view>

// The shell's own rejection texts.
namespace orvia {

inline std::string argument_error(std::string_view command, std::string_view key) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: a string is required";
}

inline std::string unknown_command_error(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

}  // namespace orvia
