#pragma once

#include <atomic>

#include "bridge/services/http_client.hpp"
#include "bridge/services/stock_service.hpp"
#include "embedded/settings.hpp"

namespace orvia::services {

// "opener|open_url": opens args `url` in the system browser.
void add_opener_service(StockServices& services);

// Intercepts link clicks that would open a new web view and hands them to the opener instead.
// Injected into the main frame before the page's own scripts.
std::string link_interception_script();

// "process|restart": answers, sets `relaunch_requested` and quits; the caller starts the new
// instance once the event loop has ended.
void add_process_service(StockServices& services, shell::WindowShell& shell,
                         std::atomic<bool>& relaunch_requested);

// "app|version", "app|name", "app|identifier", "app|supports_multiple_windows".
void add_app_service(StockServices& services, const config::Identity& identity);

// "window|set_theme" (args `theme`: "light", "dark" or null to follow the system),
// "window|start_dragging", "window|internal_toggle_maximize".
void add_window_service(StockServices& services, shell::WindowShell& shell);

// Every stock service the page can reach except the updater, which set-up adds later: the HTTP
// client, the opener and process control (in that order), then application metadata and window.
void add_page_services(StockServices& services, shell::WindowShell& shell, HttpClient& client,
                       std::atomic<bool>& relaunch_requested, const config::Identity& identity);

}  // namespace orvia::services
