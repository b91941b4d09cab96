#include "bridge/program_commands.hpp"

#include "bridge/errors.hpp"

namespace orvia {
namespace {

// Decoded before anything runs, so a bad call touches no file and opens no listener.
std::expected<std::string, std::string> string_argument(const shell::Call& call,
                                                        std::string_view key) {
  const auto& args = call.args;
  if (args.is_object()) {
    const auto found = args.find(key);
    if (found != args.end() && found->is_string()) return found->get<std::string>();
  }
  return std::unexpected(argument_error(call.name, key));
}

void settle(const shell::Responder& respond, const std::expected<void, std::string>& outcome) {
  if (outcome) {
    respond.resolve(nullptr);
  } else {
    respond.reject(outcome.error());
  }
}

}  // namespace

bool handle_command(const ProgramCommands& commands, const shell::Call& call) {
  const auto& respond = call.respond;
  if (call.name == "telemetry_install") {
    const auto token = string_argument(call, "token");
    if (!token) {
      respond.reject(token.error());
      return true;
    }
    const auto ingest_url = string_argument(call, "ingestUrl");
    if (!ingest_url) {
      respond.reject(ingest_url.error());
      return true;
    }
    settle(respond, commands.telemetry_install(*token, *ingest_url));
    return true;
  }
  if (call.name == "begin_desktop_login") {
    auto gateway = string_argument(call, "gatewayBaseUrl");
    if (!gateway) {
      respond.reject(gateway.error());
      return true;
    }
    commands.begin_desktop_login(std::move(*gateway), respond);
    return true;
  }
  if (call.name == "telemetry_uninstall") {
    settle(respond, commands.telemetry_uninstall());
    return true;
  }
  if (call.name == "telemetry_detect") {
    respond.resolve(commands.telemetry_detect());
    return true;
  }
  return false;
}

}  // namespace orvia
