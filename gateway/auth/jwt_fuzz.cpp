// Bearer tokens as any client presents them. The first byte picks what the rest is:
//   't' <token>: read as sent, so the signature check comes first;
//   's' <header JSON> NUL <payload JSON>: signed here with the gateway's key, so the claims reader
//       behind the signature check is reached too (a token the gateway itself issued).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "auth/jwt.h"

namespace {

constexpr std::string_view kKey = "fuzz-signing-key";
constexpr std::int64_t kNow = 1'800'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvia::gateway::auth;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0]) {
    case 't':
      // Nobody without the key gets a token through.
      if (verify_token(rest, kKey, kNow)) std::abort();
      break;
    case 's': {
      const auto split = rest.find('\0');
      if (split == std::string_view::npos) return 0;
      const auto claims = verify_token(
          sign_token_parts(rest.substr(0, split), rest.substr(split + 1), kKey), kKey, kNow);
      // What passes can be issued again and reads back the same.
      if (claims) {
        const auto again = verify_token(sign_token(*claims, kKey), kKey, kNow);
        if (!again || again->oid != claims->oid || again->name != claims->name ||
            again->expires_at != claims->expires_at) {
          std::abort();
        }
      }
      break;
    }
    default:
      break;
  }
  return 0;
}
