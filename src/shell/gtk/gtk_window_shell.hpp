/*
 * Implements WindowShell on GTK 3 and WebKitGTK in one final class. GTK signals call plain C
 * functions with a user-data pointer, so the static callbacks receive the shell as `self`. The
 * toolkit objects are held as raw pointers that start out null and release nothing by themselves
 * when the shell is destroyed.
 */
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/window_shell.hpp"

namespace orvia::shell::gtk {

class GtkWindowShell final : public WindowShell {
 public:
  GtkWindowShell();
  ~GtkWindowShell() override;

  int run(const ShellOptions& options, ShellHooks hooks) override;
  void set_menu(std::vector<MenuItem> menu) override;
  void post(std::function<void()> task) override;
  void emit(std::string_view event, const Json& payload) override;
  void deliver(std::string_view channel, const Json& message, bool last) override;
  void quit() override;
  void set_theme(std::optional<Theme> theme) override;
  void start_dragging() override;
  void toggle_maximize() override;

 private:
  static void on_activate(GtkApplication* app, gpointer self);
  static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static void on_view_close(WebKitWebView* view, gpointer self);

  void activate();
  void create_web_view();
  void evaluate(std::string script);

  ShellOptions options_;
  ShellHooks hooks_;
  std::string token_;
  // Has no initialiser here, unlike the fields with defaults below, so the constructor has to set
  // it before it is read.
  bool software_gl_;
  std::vector<MenuItem> menu_;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GdkEvent* last_press_ = nullptr;
  gboolean system_prefers_dark_ = FALSE;
  int exit_status_ = 0;
};

}  // namespace orvia::shell::gtk
