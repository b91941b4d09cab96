#include "shell/gtk/cpu_painting.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "process/engine_environment.hpp"
#include "shell/gtk/software_gl.hpp"

namespace orvia::shell::gtk {
namespace {

constexpr const char* kEglVendorFiles = "__EGL_VENDOR_LIBRARY_FILENAMES";
constexpr int kEglExtensions = 0x3055;

// The window's process draws no GL, yet WebKit opens an EGL display in it to look for a render
// device, which maps Mesa's software driver and LLVM (~20 MiB). libglvnd reads its vendor list once
// per process, at the first EGL call: making that call here with an empty list leaves this process
// without a driver (WebKit then finds no device, as under software GL anyway). The variable is put
// back at once, so the web process, which paints through EGL, and every other child find Mesa.
void load_egl_without_vendors() {
  const char* set = std::getenv(kEglVendorFiles);
  const std::optional<std::string> previous = set ? std::optional<std::string>(set) : std::nullopt;
  g_setenv(kEglVendorFiles, "/dev/null", TRUE);
  if (void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL)) {
    using QueryString = const char* (*)(void*, int);
    if (auto query = reinterpret_cast<QueryString>(dlsym(egl, "eglQueryString"))) {
      query(nullptr, kEglExtensions);
    }
  }
  if (previous) {
    g_setenv(kEglVendorFiles, previous->c_str(), TRUE);
  } else {
    g_unsetenv(kEglVendorFiles);
  }
}

}  // namespace

// Under Mesa's software GL, Skia's GL painting compiles shaders in llvmpipe and keeps textures in
// RAM: painting on the CPU costs far less of both.
bool prepare_cpu_painting() {
  const bool cpu = software_gl("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE"));
  if (!cpu) return false;
  process::set_for_engine("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1");
  // Painting uncomposited, the window's own process has no use for GL contexts: GDK would make one
  // to pick its visuals and WebKit's DMA-BUF renderer check another, each on llvmpipe.
  process::set_for_engine("GDK_GL", "disable");
  process::set_for_engine("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  load_egl_without_vendors();
  return true;
}

// Composited on Mesa's software GL, a page's first frame reached the screen 0.5–1 s after its first
// paint (GL set-up and shaders in llvmpipe, more with backdrop blurs, which this mode does not
// draw); painting straight into the backing store shows it at once and uses less memory.
void paint_uncomposited(WebKitWebView* view) {
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace orvia::shell::gtk
