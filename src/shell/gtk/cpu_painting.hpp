#pragma once

#include <webkit2/webkit2.h>

// Engine workarounds for machines where GL is Mesa's software rasteriser (no GPU render node, as
// under Xvfb and in most virtual machines). Each was measured on WebKitGTK 2.50.6 (Debian 12
// package 2.50.6-1~deb12u2) with bench/desktop-shell, against the bare page with and without it;
// on a WebKitGTK upgrade, rerun that benchmark without the workaround and delete it when the
// figure it names no longer moves.
//
// - CPU painting (WEBKIT_SKIA_ENABLE_CPU_RENDERING): Skia's GL painting compiles shaders in
//   llvmpipe and keeps textures in RAM. Delete when GL painting on llvmpipe starts a page as fast
//   and holds no more memory than CPU painting.
// - No GL context in the window's process (GDK_GL=disable, WEBKIT_DISABLE_DMABUF_RENDERER): GDK
//   made one to pick its visuals and the DMA-BUF renderer check another, ~60 ms and ~5 MiB of a
//   bare page's start. Delete when WebKit no longer probes GL in the window's process while the
//   view paints uncomposited.
// - Empty EGL vendor list at the first EGL call: WebKit opens an EGL display in the window's
//   process to look for a render device, which mapped Mesa's software driver and LLVM (~20 MiB).
//   Delete when, without it, that process no longer maps Mesa's driver and LLVM.
// - Uncomposited painting (hardware acceleration policy "never"): composited, a page's first
//   frame reached the screen 0.5–1 s after its first paint. Delete when the composited first frame
//   follows the first paint within a frame or two.
namespace orvia::shell::gtk {

// Whether web views should paint on the CPU: true where GL would be Mesa's software rasteriser.
// Then Skia paints on the CPU in every WebKit process, which is set in the environment they
// inherit, and this process, which then draws no GL, loads no GL driver. Call it before any thread
// starts (setenv is not thread-safe). A user's own setting wins.
bool prepare_cpu_painting();

// Paints `view` straight into the window's backing store, without compositing.
void paint_uncomposited(WebKitWebView* view);

}  // namespace orvia::shell::gtk
