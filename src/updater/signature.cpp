/*
 * Checks an artifact against a detached Ed25519 signature and a public key, both given as base64
 * text files. The two parsers test line counts, prefixes, sizes and algorithm before anything is
 * copied into fixed-size arrays. `verify_signature` then compares key ids, checks the signature
 * over the artifact or its hash, and last checks the second signature, which covers the trusted
 * comment. The first step that fails decides the error text.
 */
#include "updater/signature.hpp"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "text/base64.hpp"

namespace orvia::updater {
namespace {

// A decoded blob starts with the algorithm and the key id. A public key is therefore 2 + 8 + 32 =
// 42 bytes and a signature 2 + 8 + 64 = 74.
constexpr std::size_t kAlgorithmSize = 2;
constexpr std::size_t kKeyIdSize = 8;
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// Includes the space after the colon, because the prefix's length is cut off to get the signed
// text; one space too many or too few would break the check.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

struct PublicKey {
  std::array<unsigned char, kKeyIdSize> key_id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

struct SignatureFile {
  bool prehashed = false;
  std::array<unsigned char, kKeyIdSize> key_id{};
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  // An owned copy, since the decoded file it is taken from is gone once parsing returns.
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature{};
};

// The tool writes "\n" line ends; "\r\n" from a file that passed through another system is
// accepted too. A final line end is optional.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. "a\nb\n" gives two lines, since nothing
  // remains after the last line end, while a blank line in the middle counts as a line.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // With no further line end, `end` is npos and substr takes all that remains.
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

template <std::size_t N>
void copy_bytes(std::array<unsigned char, N>& into, std::string_view from) {
  // Reads N bytes with no length check, so callers test the blob's size first. A longer source is
  // fine: the key id is taken from the front of a view that also holds the key.
  std::memcpy(into.data(), from.data(), N);
}

std::string hex(const std::array<unsigned char, kKeyIdSize>& key_id) {
  // The tool prints key ids as the little-endian 64-bit number in upper-case hex.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Starts at the last byte, the most significant. The bytes 01 00 00 00 00 00 00 00 print as
  // 0000000000000001, with leading zeros kept.
  for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
    text += kDigits[*byte >> 4];
    text += kDigits[*byte & 0x0f];
  }
  return text;
}

std::expected<PublicKey, std::string> parse_public_key(std::string_view public_key_base64) {
  const auto file = text::from_base64(public_key_base64);
  if (!file) return std::unexpected("update public key is not valid base64");
  const auto lines = lines_of(*file);
  // The count is tested first, so the index after it is within range.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return std::unexpected("update public key is not a public-key file");
  }
  const auto blob = text::from_base64(lines[1]);
  if (!blob || blob->size() != kAlgorithmSize + kKeyIdSize + crypto_sign_PUBLICKEYBYTES) {
    return std::unexpected("update public key is malformed");
  }
  // "ED" is refused here: it marks a prehashed signature and is not a key type.
  if (blob->substr(0, kAlgorithmSize) != "Ed") {
    return std::unexpected("update public key uses an unsupported algorithm");
  }
  PublicKey key;
  copy_bytes(key.key_id, std::string_view(*blob).substr(kAlgorithmSize));
  copy_bytes(key.key, std::string_view(*blob).substr(kAlgorithmSize + kKeyIdSize));
  return key;
}

std::expected<SignatureFile, std::string> parse_signature_file(std::string_view signature_base64) {
  const auto file = text::from_base64(signature_base64);
  if (!file) return std::unexpected("update signature is not valid base64");
  const auto lines = lines_of(*file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return std::unexpected("update signature is not a signature file");
  }
  const auto blob = text::from_base64(lines[1]);
  if (!blob || blob->size() != kAlgorithmSize + kKeyIdSize + crypto_sign_BYTES) {
    return std::unexpected("update signature is malformed");
  }
  const auto global = text::from_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) {
    return std::unexpected("update signature's trusted comment signature is malformed");
  }

  SignatureFile signature;
  const std::string_view algorithm = std::string_view(*blob).substr(0, kAlgorithmSize);
  // The two names differ only in the case of the second letter, and that letter decides whether
  // the hash or the artifact itself is checked.
  if (algorithm == "ED") {
    signature.prehashed = true;
  } else if (algorithm != "Ed") {
    return std::unexpected("update signature uses an unsupported algorithm");
  }
  copy_bytes(signature.key_id, std::string_view(*blob).substr(kAlgorithmSize));
  copy_bytes(signature.signature, std::string_view(*blob).substr(kAlgorithmSize + kKeyIdSize));
  signature.trusted_comment = lines[2].substr(kTrustedPrefix.size());
  copy_bytes(signature.global_signature, *global);
  return signature;
}

bool verify_detached(const std::array<unsigned char, crypto_sign_BYTES>& signature,
                     std::string_view message, const PublicKey& key) {
  // libsodium returns 0 for a valid signature and -1 otherwise.
  return crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.key.data()) == 0;
}

}  // namespace

std::expected<void, std::string> verify_signature(std::string_view artifact,
                                                  std::string_view signature_base64,
                                                  std::string_view public_key_base64) {
  // Returns 1 when the library is already initialised, so repeated calls pass and only a negative
  // result is a failure.
  if (sodium_init() < 0) return std::unexpected("the cryptography library failed to start");
  const auto key = parse_public_key(public_key_base64);
  if (!key) return std::unexpected(key.error());
  const auto signature = parse_signature_file(signature_base64);
  if (!signature) return std::unexpected(signature.error());

  // The id is merely a label that anyone can copy. Comparing it gives a clearer error for the
  // wrong key; the signature checks below are what prove anything.
  if (signature->key_id != key->key_id) {
    return std::unexpected("update signature was made with key " + hex(signature->key_id) +
                           ", not the update key " + hex(key->key_id));
  }

  // Declared outside the branch because the view passed to the check below points into it.
  std::string prehash;
  if (signature->prehashed) {
    prehash.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash(reinterpret_cast<unsigned char*>(prehash.data()), prehash.size(),
                       reinterpret_cast<const unsigned char*>(artifact.data()), artifact.size(),
                       nullptr, 0);
  }
  if (!verify_detached(signature->signature, signature->prehashed ? prehash : artifact, *key)) {
    return std::unexpected("update signature does not match the downloaded file");
  }

  // The signed message is the 64 raw signature bytes followed by the comment, so a 29-character
  // comment makes 93 bytes. This ties the comment to one signature: a comment moved over from
  // another signature fails.
  std::string signed_comment(signature->signature.begin(), signature->signature.end());
  signed_comment += signature->trusted_comment;
  if (!verify_detached(signature->global_signature, signed_comment, *key)) {
    return std::unexpected("update signature's trusted comment has been altered");
  }
  return {};
}

}  // namespace orvia::updater
