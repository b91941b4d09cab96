/*
 * Registers the restart command, which sets the flag and answers before quitting, so the flag is
 * already set when the event loop ends.
 */
#include "bridge/services/page_services.hpp"

namespace orvia::services {

void add_process_service(StockServices& services, shell::WindowShell& shell,
                         std::atomic<bool>& relaunch_requested) {
  services.emplace("process|restart", [&shell, &relaunch_requested](const shell::Call& call) {
    relaunch_requested = true;
    call.respond.resolve(nullptr);
    shell.quit();
  });
}

}  // namespace orvia::services
