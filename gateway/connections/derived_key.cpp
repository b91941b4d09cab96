#include "connections/derived_key.h"

#include <sodium.h>

#include <stdexcept>

namespace orvia::gateway::connections {

std::string derived_key(std::string_view signing_key, std::string_view purpose) {
  if (signing_key.size() < crypto_generichash_KEYBYTES_MIN ||
      signing_key.size() > crypto_generichash_KEYBYTES_MAX) {
    throw std::invalid_argument("signing key has an unusable length");
  }
  std::string out(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                     reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(),
                     reinterpret_cast<const unsigned char*>(signing_key.data()),
                     signing_key.size());
  return out;
}

}  // namespace orvia::gateway::connections
