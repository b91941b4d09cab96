#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvia::shell {

// One origin whose TLS certificates are checked against one extra authority, the local gateway's
// test authority for its hosted-apps origin. Nothing else is trusted beyond the system's roots.
struct TrustedOrigin {
  std::string origin;          // scheme://host:port, exactly as a request's origin reads
  std::string authority_file;  // PEM of the authority, read whenever a certificate is checked
};

// The authority file: `ORVIA_HOSTED_APPS_AUTHORITY` when set (a gateway started with its own
// --db), else `relative_file` under the user data folder, found the way the local gateway finds
// its database ($XDG_DATA_HOME, else ~/.local/share). Nothing when neither folder is known.
std::optional<std::string> authority_file_path(std::string_view relative_file,
                                               const std::function<const char*(const char*)>& env);

// Whether `uri` is on exactly `trusted.origin` and the presented certificate chain (leaf first,
// one PEM text each) leads from a certificate for the URI's host to the authority in
// `authority_pem`. The system's roots take no part.
std::expected<void, std::string> check_presented_chain(const TrustedOrigin& trusted,
                                                       std::string_view uri,
                                                       std::span<const std::string> chain_pem,
                                                       std::string_view authority_pem);

}  // namespace orvia::shell
