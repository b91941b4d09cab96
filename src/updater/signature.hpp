#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace orvia::updater {

// Verifies a detached signature in the update-signing tool's format:
// - `public_key_base64`: base64 of the two-line public-key file ("untrusted comment: ..."
//   then base64 of "Ed" | key id (8) | Ed25519 public key (32)).
// - `signature_base64`: base64 of the four-line signature file ("untrusted comment: ...",
//   base64 of algorithm (2) | key id (8) | signature (64), "trusted comment: <text>", base64
//   of the global signature over signature || text).
// The algorithm "ED" signs the BLAKE2b-512 hash of the artifact, "Ed" the artifact itself.
// Succeeds only when the key ids match, the artifact signature holds and the trusted comment
// is authentic.
std::expected<void, std::string> verify_signature(std::string_view artifact,
                                                  std::string_view signature_base64,
                                                  std::string_view public_key_base64);

}  // namespace orvia::updater
