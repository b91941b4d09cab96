#pragma once

#include <string>
#include <string_view>

namespace orvia::gateway::connections {

// A provider's logo as SVG: its initials on a tile coloured from the name, in a light and a dark
// variant (the dark one lighter on a dark ground, for the studio's dark theme).
std::string connector_logo_svg(std::string_view name, bool dark);

}  // namespace orvia::gateway::connections
