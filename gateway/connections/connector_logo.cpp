#include "connections/connector_logo.h"

#include <array>
#include <cctype>

namespace orvia::gateway::connections {

namespace {

// Two letters: the first of the name and the first after a "-" or "_", else the second.
std::string initials(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size() && out.size() < 2; ++i) {
    if (i == 0 || name[i - 1] == '-' || name[i - 1] == '_') {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    }
  }
  if (out.size() == 1 && name.size() > 1) out += name[1];
  return out;
}

}  // namespace

std::string connector_logo_svg(std::string_view name, bool dark) {
  constexpr std::array<std::string_view, 6> kHues = {"#3b6fd8", "#2f9e6a", "#c2571a",
                                                     "#8a4fd1", "#c23a5b", "#1f8a9e"};
  std::size_t sum = 0;
  for (const char c : name) sum += static_cast<unsigned char>(c);
  const std::string_view hue = kHues[sum % kHues.size()];
  const std::string ground = dark ? "#1f2430" : "#ffffff";
  const std::string ink = dark ? "#f4f6fb" : std::string(hue);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\" width=\"48\" "
         "height=\"48\"><rect x=\"1\" y=\"1\" width=\"46\" height=\"46\" rx=\"10\" fill=\"" +
         ground + "\" stroke=\"" + std::string(hue) +
         "\" stroke-width=\"2\"/><text x=\"24\" y=\"30\" font-family=\"sans-serif\" "
         "font-size=\"17\" font-weight=\"700\" text-anchor=\"middle\" fill=\"" +
         ink + "\">" + initials(name) + "</text></svg>\n";
}

}  // namespace orvia::gateway::connections
