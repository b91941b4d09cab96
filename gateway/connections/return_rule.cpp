#include "connections/return_rule.h"

#include <algorithm>
#include <array>

#include "config.h"

namespace orvia::gateway::connections {

bool is_studio_return_address(std::string_view address, std::string_view browser_origin) {
  if (std::ranges::any_of(address, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u >= 0x7f || c == '\\';
      })) {
    return false;
  }
  const std::array<std::string_view, 2> origins = {browser_origin, kAppOrigin};
  return std::ranges::any_of(origins, [&](std::string_view origin) {
    if (origin.empty() || !address.starts_with(origin)) return false;
    const auto rest = address.substr(origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
  });
}

}  // namespace orvia::gateway::connections
