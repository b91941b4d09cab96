/*
 * Connects the page's telemetry commands to the installer by looking up the agent's directory on
 * each call and supplying the embedded hook script.
 */
#include "telemetry/commands.hpp"

#include <system_error>

#include "telemetry/claude_dir.hpp"
#include "telemetry/hook_script.hpp"
#include "telemetry/install.hpp"

namespace orvia::telemetry {
namespace {

constexpr std::string_view kNoHome = "no HOME";

}  // namespace

bool telemetry_detect() {
  const auto directory = claude_dir();
  std::error_code error;
  // Without a home the lookup is skipped, and passing `error` turns a failed one into false
  // instead of an exception.
  return directory && std::filesystem::exists(*directory, error);
}

std::expected<void, std::string> telemetry_install(
    std::string_view token, std::string_view ingest_url,
    std::span<const std::string> allowed_ingest_endpoints) {
  const auto directory = claude_dir();
  // Reported before the token and URL are looked at, so a missing home hides other errors.
  if (!directory) return std::unexpected(std::string(kNoHome));
  return install(*directory, token, ingest_url, hook_script(), allowed_ingest_endpoints);
}

std::expected<void, std::string> telemetry_uninstall() {
  const auto directory = claude_dir();
  if (!directory) return std::unexpected(std::string(kNoHome));
  return uninstall(*directory);
}

}  // namespace orvia::telemetry
