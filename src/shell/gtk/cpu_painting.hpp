#pragma once

#include <webkit2/webkit2.h>

namespace orvia::shell::gtk {

// Whether web views should paint on the CPU: true where GL would be Mesa's software rasteriser.
// Then Skia paints on the CPU in every WebKit process, which is set in the environment they
// inherit, and this process, which then draws no GL, loads no GL driver. Call it before any thread
// starts (setenv is not thread-safe). A user's own setting wins.
bool prepare_cpu_painting();

// Paints `view` straight into the window's backing store, without compositing.
void paint_uncomposited(WebKitWebView* view);

}  // namespace orvia::shell::gtk
