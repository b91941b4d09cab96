#pragma once

#include <string>
#include <string_view>

namespace orvia::gateway::images {

// A square SVG drawn from the SHA-256 of the preset and description: a background gradient and a
// few shapes whose colours, places and sizes come from the hash bytes. The text itself is never
// written into the image, so nothing a caller types can become markup.
std::string draw_image(std::string_view preset, std::string_view description);

}  // namespace orvia::gateway::images
