// The browser callback's request line, as the loopback listener reads it from any local process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "login/callback_request.hpp"
#include "login/utf8.hpp"

namespace {

constexpr std::string_view kCallbackPath = "/callback/0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvia::login;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Percent-decoded values end in the lossy form: always valid UTF-8, and the identity on text
  // that already was.
  const std::string lossy = to_utf8_lossy(bytes);
  if (!is_valid_utf8(lossy)) std::abort();
  if (!is_valid_utf8(bytes)) return 0;
  if (lossy != bytes) std::abort();

  const CallbackRequest request = classify_request_line(bytes, kCallbackPath);
  // A code can only come from the exact callback path.
  if (std::holds_alternative<CallbackWithCode>(request) &&
      bytes.find(kCallbackPath) == std::string_view::npos) {
    std::abort();
  }
  return 0;
}
