#pragma once

#include <string_view>

namespace orvia::telemetry {

// The hook script's bytes, embedded from hook/orvia-telemetry-hook.mjs at build time.
std::string_view hook_script();

}  // namespace orvia::telemetry
