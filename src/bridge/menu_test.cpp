#include "bridge/menu.hpp"

#include <gtest/gtest.h>

namespace orvia {
namespace {

using shell::MenuItem;
using shell::MenuRole;

TEST(Menu, SettingsSitsDirectlyAfterTheFirstEntryOfTheApplicationMenu) {
  auto menu = default_menu("Orvia Studio");
  const auto before = menu;
  add_settings_item(menu);

  ASSERT_EQ(menu.size(), before.size());
  const auto& app_menu = menu.front().submenu;
  ASSERT_EQ(app_menu.size(), before.front().submenu.size() + 1);
  EXPECT_EQ(app_menu[0].role, MenuRole::about);
  EXPECT_EQ(app_menu[1].role, MenuRole::custom);
  EXPECT_EQ(app_menu[1].id, "settings");
  EXPECT_EQ(app_menu[1].label, "Settings\u2026");
  EXPECT_EQ(app_menu[1].accelerator, "CmdOrCtrl+,");
  EXPECT_TRUE(app_menu[1].enabled);
}

TEST(Menu, NoOtherItemCarriesAnIdThatTheMenuHandlerReactsTo) {
  auto menu = default_menu("Orvia Studio");
  add_settings_item(menu);
  int settings_items = 0;
  for (const MenuItem& top : menu) {
    for (const MenuItem& item : top.submenu) {
      if (item.id == kSettingsMenuId) ++settings_items;
    }
  }
  EXPECT_EQ(settings_items, 1);
}

TEST(Menu, AFirstItemThatIsNotASubmenuLeavesTheMenuUnchanged) {
  MenuItem plain = menu_entry(MenuRole::custom, "Plain");
  plain.id = "plain";
  std::vector<MenuItem> menu{plain, submenu("Edit", {menu_entry(MenuRole::copy, "Copy")})};
  add_settings_item(menu);
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].id, "plain");
  EXPECT_FALSE(menu[0].is_submenu());
  EXPECT_EQ(menu[1].submenu.size(), 1u);
}

}  // namespace
}  // namespace orvia
