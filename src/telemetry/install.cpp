#include "telemetry/install.hpp"

#include <algorithm>
#include <system_error>

#include "telemetry/publish.hpp"
#include "telemetry/settings_merge.hpp"
#include "text/system_error_text.hpp"

namespace orvia::telemetry {
namespace {

using settings_merge::Document;

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// True for empty text as well, since the search then finds nothing.
bool is_blank(std::string_view text) {
  return text.find_first_not_of(kWhiteSpace) == std::string_view::npos;
}

// Double-quotes `text` for an error message, escaping quotes and backslashes.
std::string double_quoted(std::string_view text) {
  std::string result = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') result += '\\';
    result += c;
  }
  return result + "\"";
}

// The JSON writer refuses ill-formed UTF-8 in its strict mode.
bool is_valid_utf8(std::string_view text) {
  try {
    // The text produced is thrown away; only whether dump throws matters.
    static_cast<void>(Document(text).dump());
    return true;
  } catch (const Document::type_error&) {
    return false;
  }
}

// The hook command puts the path between single quotes, so only characters that
// mean nothing to a shell there are allowed.
bool is_shell_safe(std::string_view path) {
  // Space is allowed because the path is quoted. A single quote would end the quoting, and it is
  // refused along with "$" and non-ASCII bytes.
  constexpr std::string_view kPunctuation = " +-./:@\\_";
  return !path.empty() && std::ranges::all_of(path, [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kPunctuation.find(c) != std::string_view::npos;
  });
}

// Builds the command stored in the settings: "/h/.claude" gives node
// '/h/.claude/orvia-telemetry-hook.mjs'. UTF-8 is checked first so that the second error message,
// which repeats the path, is well-formed text.
std::expected<std::string, std::string> hook_command(const std::filesystem::path& claude_dir) {
  const std::string path = (claude_dir / kHookScriptName).string();
  if (!is_valid_utf8(path)) return std::unexpected("hook path is not valid UTF-8");
  if (!is_shell_safe(path)) {
    return std::unexpected("hook path " + double_quoted(path) +
                           " contains characters unsafe to interpolate into a shell command");
  }
  return "node '" + path + "'";
}

// Converts the document to text before publishing, so a conversion error leaves the target as it
// was.
std::expected<void, std::string> publish_document(const std::filesystem::path& target,
                                                  const Document& document, bool private_file) {
  auto text = settings_merge::to_json_string(document);
  if (!text) return std::unexpected(text.error());
  return publish(target, *text, private_file);
}

}  // namespace

std::expected<void, std::string> install(const std::filesystem::path& claude_dir,
                                         std::string_view token, std::string_view ingest_url,
                                         std::string_view hook_script,
                                         std::span<const std::string> allowed_ingest_endpoints) {
  if (is_blank(token)) return std::unexpected("refusing to install an empty telemetry token");
  if (std::ranges::find(allowed_ingest_endpoints, ingest_url) == allowed_ingest_endpoints.end()) {
    return std::unexpected("ingest_url " + double_quoted(ingest_url) +
                           " is not an allowed Orvia gateway ingest endpoint");
  }
  const auto command = hook_command(claude_dir);
  if (!command) return std::unexpected(command.error());
  auto settings = settings_merge::load_settings(claude_dir / kSettingsName);
  if (!settings) return std::unexpected(settings.error());

  std::error_code error;
  std::filesystem::create_directories(claude_dir, error);
  if (error) return std::unexpected(text::system_error_text(error.value()));

  if (auto done = publish(claude_dir / kHookScriptName, hook_script, false); !done) return done;
  Document config = Document::object();
  config["token"] = token;
  config["ingest_url"] = ingest_url;
  if (auto done = publish_document(claude_dir / kHookConfigName, config, true); !done) return done;
  settings_merge::add_stop_hook(*settings, *command);
  return publish_document(claude_dir / kSettingsName, *settings, false);
}

std::expected<void, std::string> uninstall(const std::filesystem::path& claude_dir) {
  const auto settings_path = claude_dir / kSettingsName;
  std::error_code error;
  const bool has_settings = std::filesystem::exists(settings_path, error);
  if (error) return std::unexpected(text::system_error_text(error.value()));
  if (has_settings) {
    auto settings = settings_merge::load_settings(settings_path);
    if (!settings) return std::unexpected(settings.error());
    settings_merge::remove_stop_hook(*settings);
    if (auto done = publish_document(settings_path, *settings, false); !done) return done;
  }
  if (auto done = remove_if_exists(claude_dir / kHookConfigName); !done) return done;
  return remove_if_exists(claude_dir / kHookScriptName);
}

}  // namespace orvia::telemetry
