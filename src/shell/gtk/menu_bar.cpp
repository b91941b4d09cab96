/*
 * Turns a tree of MenuItem values into GTK menu widgets. build_menu_bar hands the top-level
 * entries to build_item, which calls build_menu for a submenu, which calls build_item again for
 * the children. A leaf gets its shortcut and a small Activation record, and on_activate later uses
 * that record to choose an action by role. The records hold plain pointers, so the caller's item
 * vectors must stay alive and unmoved as long as the widgets, just like `targets`.
 */
#include "shell/gtk/menu_bar.hpp"

#include <ranges>
#include <string>

namespace orvia::shell::gtk {
namespace {

struct Accelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

// "CmdOrCtrl+," → Control+comma: Linux has no Command key.
Accelerator parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  // Modifiers add up while a later key replaces an earlier one: "CmdOrCtrl+Shift+z" gives the
  // Control and Shift masks and the key z.
  for (auto part : std::views::split(text, '+')) {
    const std::string token(part.begin(), part.end());
    if (token == "CmdOrCtrl" || token == "CommandOrControl" || token == "Ctrl" ||
        token == "Control") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_CONTROL_MASK);
    } else if (token == "Shift") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_SHIFT_MASK);
    } else if (token == "Alt") {
      accelerator.modifiers = GdkModifierType(accelerator.modifiers | GDK_MOD1_MASK);
    } else if (token.size() == 1) {
      accelerator.key = gdk_unicode_to_keyval(static_cast<guint32>(token[0]));
    } else {
      // Longer names such as "Delete" or "F5" go through GDK's key name table.
      accelerator.key = gdk_keyval_from_name(token.c_str());
    }
  }
  return accelerator;
}

// One record per leaf item, owned by its signal connection; it does not own what it points to.
struct Activation {
  const MenuTargets* targets;
  const MenuItem* item;
};

void run_editing(WebKitWebView* view, const char* command) {
  webkit_web_view_execute_editing_command(view, command);
}

void on_activate(GtkMenuItem*, gpointer data) {
  const auto& [targets, item] = *static_cast<Activation*>(data);
  switch (item->role) {
    case MenuRole::custom:
      (*targets->on_menu)(item->id);
      break;
    case MenuRole::about:
      // The null at the end closes the variable list of property names and values; without it GTK
      // would read past the arguments.
      gtk_show_about_dialog(targets->window, "program-name",
                            targets->options->application_name.c_str(), "version",
                            targets->options->version.c_str(), nullptr);
      break;
    case MenuRole::quit:
      g_application_quit(G_APPLICATION(targets->app));
      break;
    case MenuRole::undo:
      run_editing(targets->view, WEBKIT_EDITING_COMMAND_UNDO);
      break;
    case MenuRole::redo:
      run_editing(targets->view, WEBKIT_EDITING_COMMAND_REDO);
      break;
    case MenuRole::cut:
      run_editing(targets->view, WEBKIT_EDITING_COMMAND_CUT);
      break;
    case MenuRole::copy:
      run_editing(targets->view, WEBKIT_EDITING_COMMAND_COPY);
      break;
    case MenuRole::paste:
      run_editing(targets->view, WEBKIT_EDITING_COMMAND_PASTE);
      break;
    case MenuRole::select_all:
      run_editing(targets->view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case MenuRole::minimize:
      gtk_window_iconify(targets->window);
      break;
    case MenuRole::close_window:
      // Asks the window to close as its title-bar button would, so a delete-event handler can
      // still step in.
      gtk_window_close(targets->window);
      break;
    // Does nothing: build_item returns separators before a handler is connected.
    case MenuRole::separator:
      break;
  }
}

// Declared ahead because build_menu and build_item call each other.
GtkWidget* build_item(const MenuItem& item, GtkAccelGroup* accelerators,
                      const MenuTargets* targets);

GtkWidget* build_menu(const std::vector<MenuItem>& items, GtkAccelGroup* accelerators,
                      const MenuTargets* targets) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
  for (const MenuItem& item : items) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(item, accelerators, targets));
  }
  return menu;
}

GtkWidget* build_item(const MenuItem& item, GtkAccelGroup* accelerators,
                      const MenuTargets* targets) {
  if (item.role == MenuRole::separator) return gtk_separator_menu_item_new();

  GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
  gtk_widget_set_sensitive(widget, item.enabled);
  if (item.is_submenu()) {
    // A submenu entry returns here, so its own accelerator, id and role have no effect; an item
    // with an empty `submenu` is treated as a leaf.
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget),
                              build_menu(item.submenu, accelerators, targets));
    return widget;
  }
  if (!item.accelerator.empty()) {
    const Accelerator accelerator = parse_accelerator(item.accelerator);
    // A text with modifiers only, such as "Ctrl+Shift", leaves the key at 0 and gets no shortcut.
    if (accelerator.key != 0) {
      // The shortcut emits the same "activate" signal as a click, so both end in on_activate.
      gtk_widget_add_accelerator(widget, "activate", accelerators, accelerator.key,
                                 accelerator.modifiers, GTK_ACCEL_VISIBLE);
    }
  }
  // GLib runs the lambda when the connection goes away, normally with the widget, and that frees
  // the record.
  g_signal_connect_data(
      widget, "activate", G_CALLBACK(on_activate), new Activation{targets, &item},
      [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags(0));
  return widget;
}

}  // namespace

GtkWidget* build_menu_bar(const std::vector<MenuItem>& menu, GtkAccelGroup* accelerators,
                          const MenuTargets* targets) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const MenuItem& item : menu) {
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_item(item, accelerators, targets));
  }
  return bar;
}

}  // namespace orvia::shell::gtk
