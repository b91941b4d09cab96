#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "deployment_file.hpp"

namespace orvia::asset_embedder {

// Origins and hashes the content-security policy admits besides the app's own origin.
struct PolicySources {
  std::vector<std::string> script_hashes;  // 'sha256-…' sources of the inline scripts
  std::string cdn_origin;
  std::string development_cdn_origin;
  std::string gateway_origin;
  std::string development_gateway_origin;
  std::string hosted_apps_origin;
  std::string documents_origin;  // serves the document previews the chat frames
};

// The sources a build's deployment settings and inline scripts admit.
PolicySources policy_sources(const DeploymentValues& deployment,
                             std::vector<std::string> script_hashes);

// "'sha256-<base64 of SHA-256>'" of a script's text as the browser hashes it: after the HTML
// parser has turned CR LF and lone CR into LF.
std::string script_hash_source(std::string_view script);

// The policy sent with every HTML asset, one directive per concern, each source once.
std::string build_policy(const PolicySources& sources);

}  // namespace orvia::asset_embedder
