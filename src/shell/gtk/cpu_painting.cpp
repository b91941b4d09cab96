#include "shell/gtk/cpu_painting.hpp"

#include <cstdlib>

#include "shell/software_gl.hpp"

namespace orvia::shell::gtk {

// Under Mesa's software GL, Skia's GL painting compiles shaders in llvmpipe and keeps textures in
// RAM: painting on the CPU costs far less of both.
bool prepare_cpu_painting() {
  const bool cpu = software_gl("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE"));
  if (!cpu) return false;
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // Painting uncomposited, the window's own process has no use for GL contexts: GDK would make one
  // to pick its visuals and WebKit's DMA-BUF renderer check another, each on llvmpipe.
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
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
