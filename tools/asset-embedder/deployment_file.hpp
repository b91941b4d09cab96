#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

namespace orvia::asset_embedder {

// The checked contents of config/settings.<profile>.json.
struct DeploymentValues {
  std::string profile;
  std::string app_origin;
  std::string app_scheme;
  std::string app_host;
  std::string gateway_url;
  std::string development_gateway_url;
  std::string gateway_origin;
  std::string development_gateway_origin;
  std::string cdn_origin;
  std::string development_cdn_origin;
  std::string hosted_apps_origin;
  // Local profile only: the test authority file the shell trusts for the hosted-apps origin,
  // relative to the user data folder; empty when nothing beyond the system's roots is trusted.
  std::string hosted_apps_test_authority;
  std::string documents_origin;
  std::string update_feed_url;
  std::string update_public_key;
  std::array<std::string, 2> ingest_endpoints;  // gateway, then development gateway
};

// Parses and checks the settings text. Every origin must be https, except that the "local"
// profile may use plain http on loopback; the update key, when present, must be the
// 152-character base64 of the signing tool's public-key file. The local profile may name its key
// "generate": `generated_public_key` (made by the build) is then embedded in its place.
std::expected<DeploymentValues, std::string> read_deployment(
    std::string_view json_text, std::string_view generated_public_key = {});

// The update public-key setting for a public-key file: base64 of the file's text.
std::string public_key_setting(std::string_view public_key_file);

}  // namespace orvia::asset_embedder
