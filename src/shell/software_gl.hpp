#pragma once

#include <filesystem>

namespace orvia::shell {

// Whether the web view's GL would run on Mesa's software rasteriser: no GPU render node
// ("renderD*") in `dri_directory`, or LIBGL_ALWAYS_SOFTWARE (its value passed here, or null)
// forcing it.
bool software_gl(const std::filesystem::path& dri_directory, const char* libgl_always_software);

}  // namespace orvia::shell
