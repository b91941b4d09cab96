#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace orvia::telemetry {

inline constexpr std::string_view kHookScriptName = "orvia-telemetry-hook.mjs";
inline constexpr std::string_view kHookConfigName = "orvia-telemetry.json";
inline constexpr std::string_view kSettingsName = "settings.json";

// Writes the hook script, its private configuration and the Stop hook into `claude_dir`.
// Every check and the settings read happen before anything is written; each file is
// published on its own, so running it again repairs a partial installation.
std::expected<void, std::string> install(const std::filesystem::path& claude_dir,
                                         std::string_view token, std::string_view ingest_url,
                                         std::string_view hook_script,
                                         std::span<const std::string> allowed_ingest_endpoints);

// Takes the program's Stop hook out of the settings and deletes the script and its
// configuration; files already gone are fine.
std::expected<void, std::string> uninstall(const std::filesystem::path& claude_dir);

}  // namespace orvia::telemetry
