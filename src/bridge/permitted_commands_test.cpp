#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

#include "bridge/services/page_services.hpp"
#include "bridge/services/updater_service.hpp"
#include "embedded/permissions.hpp"
#include "embedded/settings.hpp"

namespace orvia {
namespace {

class InertShell : public shell::WindowShell {
 public:
  int run(const shell::ShellOptions&, shell::ShellHooks) override { return 0; }
  void set_menu(std::vector<shell::MenuItem>) override {}
  void post(std::function<void()>) override {}
  void emit(std::string_view, const shell::Json&) override {}
  void deliver(std::string_view, const shell::Json&, bool) override {}
  void quit() override {}
  void set_theme(std::optional<shell::Theme>) override {}
  void start_dragging() override {}
  void toggle_maximize() override {}
};

std::set<std::string> granted_commands() {
  std::set<std::string> granted;
  for (const auto& service : permissions::permission_set()) {
    for (const auto command : service.commands) {
      granted.insert(std::string(service.service) + "|" + std::string(command));
    }
  }
  return granted;
}

// A granted command without a handler would answer "not found"; a handler outside the set can
// never run. Either way the set would not say what the shell does.
TEST(PermittedCommands, EveryGrantedCommandHasAHandlerAndEveryHandlerIsGranted) {
  InertShell shell;
  services::HttpClient client;
  runtime::Runtime runtime;
  std::atomic<bool> relaunch_requested{false};
  // The stock services exactly as start-up registers them, updater included.
  services::StockServices stock;
  services::add_page_services(stock, shell, client, relaunch_requested,
                              config::settings().identity);
  services::add_updater_service(stock, shell, runtime, {});
  const auto granted = granted_commands();
  ASSERT_FALSE(granted.empty());
  for (const auto& name : granted) {
    EXPECT_TRUE(stock.contains(name)) << name << " is granted but has no handler";
  }
  for (const auto& [name, handler] : stock) {
    EXPECT_TRUE(granted.contains(name)) << name << " has a handler but is not granted";
  }
}

// What the front end calls through the bridge (its services, fetch and updater wrappers).
TEST(PermittedCommands, EveryCommandThePageCallsIsGranted) {
  const auto granted = granted_commands();
  for (const char* name : {"app|version", "http|fetch", "http|fetch_cancel", "opener|open_url",
                           "process|restart", "updater|check", "updater|download_and_install",
                           "window|set_theme", "window|start_dragging"}) {
    EXPECT_TRUE(granted.contains(name)) << name;
  }
}

}  // namespace
}  // namespace orvia
