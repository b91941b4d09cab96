// The coding agent's settings file, which the user and other tools edit by hand, through the
// install and uninstall edits and back out as text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "telemetry/settings_merge.hpp"

namespace {

using orvia::telemetry::settings_merge::Document;

constexpr std::string_view kCommand = "node \"/home/user/.orvia/orvia-telemetry-hook.mjs\"";

bool marked_ours(const Document& group) {
  if (!group.is_object()) return false;
  const auto marker = group.find("_orviaTelemetry");
  return marker != group.end() && *marker == true;
}

// "hooks" -> "Stop" of the settings as written and read back.
Document stop_groups_written(const Document& settings) {
  using namespace orvia::telemetry::settings_merge;
  const auto text = to_json_string(settings);
  if (!text) std::abort();  // whatever was read can be written
  const auto again = parse_settings(*text, "written");
  if (!again) std::abort();
  return again->at("hooks").at("Stop");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvia::telemetry::settings_merge;
  auto settings = parse_settings({reinterpret_cast<const char*>(data), size}, "settings.json");
  if (!settings) return 0;

  add_stop_hook(*settings, kCommand);
  const Document installed = stop_groups_written(*settings);
  const auto ours = std::ranges::find_if(installed, marked_ours);
  if (std::ranges::count_if(installed, marked_ours) != 1 ||
      ours->at("hooks").at(0).at("command") != kCommand) {
    std::abort();
  }

  remove_stop_hook(*settings);
  const Document removed = stop_groups_written(*settings);
  if (std::ranges::any_of(removed, marked_ours) || removed.size() + 1 != installed.size()) {
    std::abort();
  }
  return 0;
}
