#include "shell/gtk/software_gl.hpp"

#include <array>
#include <string_view>
#include <system_error>

namespace orvia::shell::gtk {
namespace {

// The spellings Mesa reads as true.
bool forced(const char* value) {
  if (value == nullptr) return false;
  constexpr std::array<std::string_view, 4> yes = {"1", "true", "yes", "y"};
  for (std::string_view word : yes) {
    if (std::string_view(value) == word) return true;
  }
  return false;
}

bool has_render_node(const std::filesystem::path& dri_directory) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri_directory, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

bool software_gl(const std::filesystem::path& dri_directory, const char* libgl_always_software) {
  return forced(libgl_always_software) || !has_render_node(dri_directory);
}

}  // namespace orvia::shell::gtk
