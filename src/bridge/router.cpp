#include "bridge/router.hpp"

#include <nlohmann/json.hpp>

#include "bridge/errors.hpp"

namespace orvia {

void route_call(const ProgramCommands& commands, const services::StockServices& services,
                const PermissionCheck& permitted, const shell::Call& call) {
  if (handle_command(commands, call)) return;

  const auto separator = call.name.find('|');
  if (separator == std::string::npos) {
    call.respond.reject(unknown_command_error(call.name));
    return;
  }
  const std::string_view name(call.name);
  if (auto admitted = permitted(name.substr(0, separator), name.substr(separator + 1),
                                nlohmann::json(call.args));
      !admitted) {
    call.respond.reject(admitted.error());
    return;
  }
  const auto handler = services.find(name);
  if (handler == services.end()) {
    call.respond.reject(unknown_command_error(call.name));
    return;
  }
  handler->second(call);
}

}  // namespace orvia
