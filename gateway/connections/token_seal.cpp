#include "connections/token_seal.h"

#include <sodium.h>

#include "auth/secrets.h"
#include "connections/derived_key.h"

namespace orvia::gateway::connections {

std::string seal_provider_token(std::string_view signing_key, std::string_view token) {
  const std::string key = derived_key(signing_key, "provider-token-seal");
  static_assert(crypto_secretbox_KEYBYTES == crypto_generichash_BYTES);
  std::string sealed = auth::random_bytes(crypto_secretbox_NONCEBYTES);
  sealed.resize(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size());
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(token.data()), token.size(), out,
                        reinterpret_cast<const unsigned char*>(key.data()));
  return auth::base64url(sealed);
}

}  // namespace orvia::gateway::connections
