#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>
#include <vector>

#include "shell/window_shell.hpp"

namespace orvia::shell::gtk {

struct MenuTargets {
  GtkApplication* app;
  GtkWindow* window;
  WebKitWebView* view;
  const ShellOptions* options;
  const std::function<void(std::string_view)>* on_menu;
};

// Builds a menu bar from the model; accelerators go into `accelerators`, which the window owns.
// `targets` must outlive the widgets.
GtkWidget* build_menu_bar(const std::vector<MenuItem>& menu, GtkAccelGroup* accelerators,
                          const MenuTargets* targets);

}  // namespace orvia::shell::gtk
