#include <string>

#include "bridge/services/page_services.hpp"

namespace orvia::services {

void add_app_service(StockServices& services, const config::Identity& identity) {
  const auto answer = [](std::string_view value) {
    return [value](const shell::Call& call) { call.respond.resolve(std::string(value)); };
  };
  services.emplace("app|version", answer(identity.version));
  services.emplace("app|name", answer(identity.product_name));
  services.emplace("app|identifier", answer(identity.identifier));
  services.emplace("app|supports_multiple_windows",
                   [](const shell::Call& call) { call.respond.resolve(false); });
}

}  // namespace orvia::services
