#pragma once

#include <filesystem>

namespace orvia::shell::gtk {

// Whether the web view's GL would run on Mesa's software rasteriser: no GPU render node
// ("renderD*") in `dri_directory`, or LIBGL_ALWAYS_SOFTWARE (its value passed here, or null)
// forcing it. It only decides whether the engine workarounds in cpu_painting.hpp apply, and is
// deleted with the last of them.
bool software_gl(const std::filesystem::path& dri_directory, const char* libgl_always_software);

}  // namespace orvia::shell::gtk
