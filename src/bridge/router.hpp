#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "bridge/program_commands.hpp"
#include "bridge/services/stock_service.hpp"

namespace orvia {

using PermissionCheck = std::function<std::expected<void, std::string>(
    std::string_view service, std::string_view command, const nlohmann::json& args)>;

// Answers every page call: the program's commands first, then stock services named
// "<service>|<command>" once `permitted` admits them, else the unknown-command error.
void route_call(const ProgramCommands& commands, const services::StockServices& services,
                const PermissionCheck& permitted, const shell::Call& call);

}  // namespace orvia
