#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

// The telemetry commands as the shell's command table calls them; errors are the
// plain strings the page receives.
namespace orvia::telemetry {

// Whether the coding agent's directory exists (as a file or a directory).
bool telemetry_detect();

// `allowed_ingest_endpoints` comes from the deployment settings (the gateways'
// "/v1/telemetry/client" URLs).
std::expected<void, std::string> telemetry_install(
    std::string_view token, std::string_view ingest_url,
    std::span<const std::string> allowed_ingest_endpoints);

std::expected<void, std::string> telemetry_uninstall();

}  // namespace orvia::telemetry
