#include "bridge/menu.hpp"

#include <string>

namespace orvia {

using shell::MenuItem;
using shell::MenuRole;

MenuItem menu_entry(MenuRole role, std::string label, std::string accelerator) {
  MenuItem item;
  item.role = role;
  item.label = std::move(label);
  item.accelerator = std::move(accelerator);
  return item;
}

MenuItem menu_separator() { return menu_entry(MenuRole::separator, {}); }

MenuItem submenu(std::string label, std::vector<MenuItem> items) {
  MenuItem item = menu_entry(MenuRole::custom, std::move(label));
  item.submenu = std::move(items);
  return item;
}

std::vector<MenuItem> default_menu(std::string_view product_name) {
  const std::string name(product_name);
  return {
      submenu(name, {menu_entry(MenuRole::about, "About " + name), menu_separator(),
                     menu_entry(MenuRole::quit, "Quit " + name, "CmdOrCtrl+Q")}),
      submenu("Edit", {menu_entry(MenuRole::undo, "Undo", "CmdOrCtrl+Z"),
                       menu_entry(MenuRole::redo, "Redo", "CmdOrCtrl+Shift+Z"), menu_separator(),
                       menu_entry(MenuRole::cut, "Cut", "CmdOrCtrl+X"),
                       menu_entry(MenuRole::copy, "Copy", "CmdOrCtrl+C"),
                       menu_entry(MenuRole::paste, "Paste", "CmdOrCtrl+V"),
                       menu_entry(MenuRole::select_all, "Select All", "CmdOrCtrl+A")}),
      submenu("Window", {menu_entry(MenuRole::minimize, "Minimize", "CmdOrCtrl+M"),
                         menu_entry(MenuRole::close_window, "Close Window", "CmdOrCtrl+W")}),
  };
}

void add_settings_item(std::vector<MenuItem>& menu) {
  if (menu.empty() || !menu.front().is_submenu()) return;
  auto& entries = menu.front().submenu;
  MenuItem settings = menu_entry(MenuRole::custom, "Settings\u2026", "CmdOrCtrl+,");
  settings.id = std::string(kSettingsMenuId);
  entries.insert(entries.begin() + 1, std::move(settings));
}

}  // namespace orvia
