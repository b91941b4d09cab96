#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string_view>

namespace orvia::login {

inline constexpr std::string_view kLoggerName = "app_lib::login";

// The sign-in diagnostics logger. When the application has not registered one under this name, a
// logger without sinks is registered, so messages go nowhere until a sink is added.
std::shared_ptr<spdlog::logger> login_logger();

}  // namespace orvia::login
