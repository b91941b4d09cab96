/*
 * Decides whether a page call may go ahead, from the coarsest test to the finest: the service must
 * be listed, then the command, and two commands have their URL examined as well. The first refusal
 * ends the check and its text is returned to the caller. No state is kept between calls, and the
 * HTTP patterns are built from the settings for each fetch.
 */
#include "permissions.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "http_scope.hpp"
#include "settings.hpp"
#include "url.hpp"

namespace orvia::permissions {
namespace {

std::string quoted(std::string_view service, std::string_view command) {
  return "\"" + std::string(service) + "." + std::string(command) + "\"";
}

std::expected<std::string_view, std::string> url_argument(std::string_view service,
                                                          std::string_view command,
                                                          const nlohmann::json& args) {
  // The order matters: a const lookup with [] requires an object that holds the key, so both are
  // established first.
  if (!args.is_object() || !args.contains("url") || !args["url"].is_string()) {
    return std::unexpected(quoted(service, command) + " needs a string \"url\"");
  }
  // The view points into args, so it is usable only while args lives.
  return args["url"].get_ref<const std::string&>();
}

std::expected<void, std::string> check_fetch(const nlohmann::json& args) {
  const auto url = url_argument("http", "fetch", args);
  if (!url) return std::unexpected(url.error());
  const auto scope = embedded::http_scope(config::settings());
  // If the scope cannot be built, the fetch is refused.
  if (!scope) return std::unexpected(scope.error());
  if (!embedded::in_scope(*scope, *url)) {
    return std::unexpected("the URL is outside the HTTP scope");
  }
  return {};
}

std::expected<void, std::string> check_open_url(const nlohmann::json& args) {
  const auto url = url_argument("opener", "open_url", args);
  if (!url) return std::unexpected(url.error());
  const auto parsed = embedded::parse_url(*url);
  // Any host is accepted here; unlike fetch, this command is not tied to the gateways.
  if (!parsed || parsed->scheme != "https") {
    return std::unexpected("only https:// URLs may be opened");
  }
  return {};
}

}  // namespace

std::expected<void, std::string> check(std::string_view service, std::string_view command,
                                       const nlohmann::json& args) {
  const auto set = permission_set();
  const auto granted = std::ranges::find(set, service, &ServicePermissions::service);
  if (granted == set.end()) {
    return std::unexpected("service \"" + std::string(service) + "\" is not available to the page");
  }
  // Commands are searched within the service's own list, so a name granted to one service means
  // nothing for another.
  if (std::ranges::find(granted->commands, command) == granted->commands.end()) {
    return std::unexpected(quoted(service, command) + " is not permitted");
  }
  if (service == "http" && command == "fetch") return check_fetch(args);
  if (service == "opener" && command == "open_url") return check_open_url(args);
  // The remaining granted commands pass without a look at their arguments.
  return {};
}

}  // namespace orvia::permissions
