#pragma once

#include <filesystem>
#include <optional>

namespace orvia::telemetry {

// The coding agent's per-user directory: ".claude" under HOME, else under USERPROFILE;
// none when neither is set to a non-empty value.
std::optional<std::filesystem::path> claude_dir();

}  // namespace orvia::telemetry
