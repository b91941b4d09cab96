/*
 * Fills one shared handler map by running each registration in turn; the HTTP, opener and process
 * ones use emplace, which keeps an existing handler.
 */
#include "bridge/services/page_services.hpp"

#include "bridge/services/http_service.hpp"

namespace orvia::services {

void add_page_services(StockServices& services, shell::WindowShell& shell, HttpClient& client,
                       std::atomic<bool>& relaunch_requested, const config::Identity& identity) {
  add_http_service(services, shell, client);
  add_opener_service(services);
  add_process_service(services, shell, relaunch_requested);
  add_app_service(services, identity);
  add_window_service(services, shell);
}

}  // namespace orvia::services
