/*
 * Converts between raw bytes and base64 text with libsodium, sizing each buffer beforehand because
 * the library writes into memory the caller supplies.
 */
#include "text/base64.hpp"

#include <sodium.h>

namespace orvia::text {

std::string to_base64(std::string_view bytes) {
  constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
  // The length includes the terminating NUL: 4 bytes need 8 characters, so 9 are reserved.
  std::string text(sodium_base64_encoded_len(bytes.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), kVariant);
  text.pop_back();  // the terminating NUL
  return text;
}

std::optional<std::string> from_base64(std::string_view text) {
  // An upper bound, cut to the real length after decoding: 8 characters reserve 9 bytes, of which
  // "Zm9vYg==" uses 4.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  // The null ignore list refuses white space, and the null end pointer makes unread trailing
  // characters an error.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace orvia::text
