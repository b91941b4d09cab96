#pragma once

#include <string_view>

namespace orvia::gateway::artifacts {

// The design kit artifact apps get at /_kit/v1/orvia-app-kit.css: the studio's look on plain
// elements, drawn from the `--bw-*` tokens the bridge sets on the frame's root.
std::string_view kit_stylesheet();

}  // namespace orvia::gateway::artifacts
