#pragma once

#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>

namespace orvia::permissions {

// Commands of one stock service that the main window's page may call.
struct ServicePermissions {
  std::string_view service;
  std::span<const std::string_view> commands;
};

// The permission set granted to the window labelled "main".
std::span<const ServicePermissions> permission_set();

// Admits a page call to a stock service, or says why it is refused. Beyond the set itself,
// "http"/"fetch" needs args["url"] inside the HTTP scope and "opener"/"open_url" needs an
// https:// args["url"].
std::expected<void, std::string> check(std::string_view service, std::string_view command,
                                       const nlohmann::json& args);

}  // namespace orvia::permissions
