#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/window_shell.hpp"

namespace orvia {

inline constexpr std::string_view kSettingsMenuId = "settings";

shell::MenuItem menu_entry(shell::MenuRole role, std::string label, std::string accelerator = {});
shell::MenuItem menu_separator();
shell::MenuItem submenu(std::string label, std::vector<shell::MenuItem> items);

// The window shell's default menu bar: the application menu, Edit and Window.
std::vector<shell::MenuItem> default_menu(std::string_view product_name);

// Inserts "Settings…" directly after the first entry of the first submenu; a menu whose first
// item is not a submenu is left unchanged.
void add_settings_item(std::vector<shell::MenuItem>& menu);

}  // namespace orvia
