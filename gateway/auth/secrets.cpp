/*
 * Wraps libsodium for random values, hashes and their text form. Tokens and digests both end in
 * base64url, so they come out as URL-safe text. decode_base64url is the strict inverse and reports
 * bad input as an empty optional.
 */
#include "auth/secrets.h"

#include <fmt/format.h>
#include <sodium.h>

namespace orvia::gateway::auth {

std::string base64url(std::string_view bytes) {
  constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), kVariant);
  // The encoded length counts a trailing NUL: 32 bytes reserve 44 characters, and 43 remain after
  // this.
  out.resize(out.size() - 1);
  return out;
}

std::optional<std::string> decode_base64url(std::string_view text) {
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character and still returns 0, so
  // comparing that pointer with the end of the text is what rejects trailing junk.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::string random_bytes(std::size_t bytes) {
  std::string out(bytes, '\0');
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string random_token(std::size_t bytes) { return base64url(random_bytes(bytes)); }

std::string random_uuid() {
  auto b = random_bytes(16);
  // Version and variant bits overwrite random ones: 0xff becomes 0x4f here and 0xbf in byte 8.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
  std::string hex;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
    hex += fmt::format("{:02x}", static_cast<unsigned char>(b[i]));
  }
  return hex;
}

std::string digest(std::string_view secret) {
  unsigned char hash[crypto_generichash_BYTES];
  // Without a key or salt, equal secrets give equal digests, so a stored digest can be matched by
  // equality.
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(secret.data()),
                     secret.size(), nullptr, 0);
  return base64url(std::string_view(reinterpret_cast<const char*>(hash), sizeof hash));
}

}  // namespace orvia::gateway::auth
