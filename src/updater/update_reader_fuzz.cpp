// What the update feed and a download hand the updater: the release manifest, and the detached
// signature checked against the public-key file. The first byte picks the reader:
//   'm' <manifest JSON>
//   'v' <public-key file> NUL <signature file> NUL <artifact>
// The two files are passed base64-encoded, as the manifest and the settings carry them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/base64.hpp"
#include "updater/manifest.hpp"
#include "updater/signature.hpp"

namespace {

constexpr std::string_view kRunningVersion = "0.2.64";
constexpr std::string_view kPlatform = "linux-x86_64";

// The text up to the next NUL, taken off the front of `rest`.
std::string_view next_part(std::string_view& rest) {
  const auto end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvia;
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0]) {
    case 'm':
      if (const auto manifest = updater::parse_manifest(rest)) {
        (void)updater::select_update(*manifest, kRunningVersion, kPlatform);
      }
      break;
    case 'v': {
      const std::string_view key_file = next_part(rest);
      const std::string_view signature_file = next_part(rest);
      (void)updater::verify_signature(rest, text::to_base64(signature_file),
                                      text::to_base64(key_file));
      break;
    }
    default:
      break;
  }
  return 0;
}
