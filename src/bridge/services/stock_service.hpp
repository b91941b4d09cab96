#pragma once

#include <functional>
#include <map>
#include <string>

#include "shell/window_shell.hpp"

namespace orvia::services {

// Handlers of the window shell's stock services, keyed "<service>|<command>". A handler runs
// only after the permission set has admitted the call.
using StockServices = std::map<std::string, std::function<void(const shell::Call&)>, std::less<>>;

}  // namespace orvia::services
