/*
 * Registers handlers under keys made of "window|" and the command name, which act on the shell and
 * then answer the call; each captures the shell by reference, so it must outlive the registered
 * services.
 */
#include "bridge/errors.hpp"
#include "bridge/services/page_services.hpp"

namespace orvia::services {

void add_window_service(StockServices& services, shell::WindowShell& shell) {
  services.emplace("window|set_theme", [&shell](const shell::Call& call) {
    const auto theme = call.args.find("theme");
    // A missing argument and an explicit null mean the same: both hand the shell an empty
    // optional.
    if (theme == call.args.end() || theme->is_null()) {
      shell.set_theme(std::nullopt);
    } else if (*theme == "light") {
      shell.set_theme(shell::Theme::light);
    } else if (*theme == "dark") {
      shell.set_theme(shell::Theme::dark);
    } else {
      call.respond.reject("invalid args `theme` for command `" + call.name +
                          "`: expected \"light\", \"dark\" or null");
      // Leaves before the resolve below, so that a rejected call is not answered a second time.
      return;
    }
    call.respond.resolve(nullptr);
  });
  services.emplace("window|start_dragging", [&shell](const shell::Call& call) {
    shell.start_dragging();
    call.respond.resolve(nullptr);
  });
  services.emplace("window|internal_toggle_maximize", [&shell](const shell::Call& call) {
    shell.toggle_maximize();
    call.respond.resolve(nullptr);
  });
}

}  // namespace orvia::services
