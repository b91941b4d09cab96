/*
 * Provides the one settings object of the process, combining fixed application values with the
 * deployment values generated at build time.
 */
#include "settings.hpp"

namespace orvia::config {

const Settings& settings() {
  // Built on the first call, which the language makes safe across threads, and constant from then
  // on. The deployment values are copied in.
  static const Settings value{
      .identity =
          {
              .product_name = "Orvia Studio",
              .version = ORVIA_VERSION,
              .identifier = "ai.kelvo.orvia.studio",
              .description = "Orvia Studio desktop shell",
              .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"},
              .frontend_dist = "../dist-desktop",
              .development_frontend = "http://localhost:1420",
          },
      .main_window =
          {
              .label = "main",
              .url = "index.html",
              .title = "Orvia Studio",
              .width = 1200,
              .height = 800,
              .title_bar_style = "overlay",
              .hidden_title = true,
              .traffic_light_position = {.x = 19, .y = 24},
              .effects = {.material = "sidebar", .state = "active", .radius = 10},
          },
      .deployment = generated::deployment(),
  };
  // Each caller gets the same object, so its address may be kept, as the start-up context does.
  return value;
}

}  // namespace orvia::config
