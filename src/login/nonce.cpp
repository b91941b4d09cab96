/*
 * Draws random bytes with libsodium and writes them as hex; sodium_init returns 1 when already
 * initialised, so repeated calls succeed.
 */
#include "login/nonce.hpp"

#include <sodium.h>

#include <array>

namespace orvia::login {

std::expected<std::string, std::string> generate_nonce() {
  if (sodium_init() < 0) {
    return std::unexpected("failed to initialise the random source");
  }
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // The extra char holds the NUL that sodium_bin2hex appends.
  std::array<char, bytes.size() * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return std::string(hex.data(), bytes.size() * 2);
}

}  // namespace orvia::login
