/*
 * Picks the first non-empty value of HOME and USERPROFILE, so an empty HOME with USERPROFILE "/p"
 * gives "/p/.claude".
 */
#include "telemetry/claude_dir.hpp"

#include <cstdlib>

namespace orvia::telemetry {

std::optional<std::filesystem::path> claude_dir() {
  for (const char* variable : {"HOME", "USERPROFILE"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return std::filesystem::path(value) / ".claude";
  }
  return std::nullopt;
}

}  // namespace orvia::telemetry
