/*
 * Finds the logger in spdlog's registry or creates it there; register_logger throws on a duplicate
 * name, so a thread that loses the race returns the winner's logger.
 */
#include "login/login_log.hpp"

#include <spdlog/spdlog.h>

#include <string>

namespace orvia::login {

std::shared_ptr<spdlog::logger> login_logger() {
  const std::string name(kLoggerName);
  if (auto existing = spdlog::get(name)) {
    return existing;
  }
  auto created = std::make_shared<spdlog::logger>(name);
  try {
    spdlog::register_logger(created);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered it first.
    if (auto existing = spdlog::get(name)) {
      return existing;
    }
  }
  return created;
}

}  // namespace orvia::login
