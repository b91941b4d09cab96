/*
 * Builds an in-memory table from app slug to declared action names by walking the CDN directory:
 * the release list first, then the manifest of each listed version. Anything unreadable or
 * malformed is dropped with a warning, so a gap in the files narrows what is permitted and never
 * widens it. The table is filled once by load and afterwards only queried.
 */
#include "apps/released_actions.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "apps/names.h"

namespace orvia::gateway::apps {

namespace {

using nlohmann::json;

// Becomes a path segment under the CDN directory (as the slug does), so it may not be "." or "..".
bool is_version(const std::string& text) {
  // The first character must be a letter or digit and no slash is allowed: "1.4.0-beta.2" passes,
  // "../x" does not.
  static const std::regex pattern("[0-9A-Za-z][0-9A-Za-z.+-]{0,63}");
  return std::regex_match(text, pattern);
}

std::optional<json> read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  auto parsed = json::parse(in, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

// One bad entry rejects the whole list, while an empty array is a valid declaration of no actions.
std::optional<std::set<std::string, std::less<>>> declared_actions(const json& manifest) {
  if (!manifest.is_object() || !manifest.contains("orvia") || !manifest["orvia"].is_object())
    return std::nullopt;
  // Without the key the default is null, which fails the array check. The const reference keeps
  // the returned temporary alive.
  const auto& list = manifest["orvia"].value("roiActions", json());
  if (!list.is_array()) return std::nullopt;
  std::set<std::string, std::less<>> names;
  for (const auto& action : list) {
    const auto name = action.is_object() ? action.value("name", json()) : json();
    if (!name.is_string() || !routes::is_action_name(name.get<std::string>())) return std::nullopt;
    names.insert(name.get<std::string>());
  }
  return names;
}

}  // namespace

bool is_app_id(std::string_view id) {
  const auto lower_or_digit = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  };
  return !id.empty() && id.size() <= 64 && lower_or_digit(id.front()) &&
         std::ranges::all_of(id, [&](char c) { return lower_or_digit(c) || c == '-'; });
}

ReleasedActions ReleasedActions::load(const std::filesystem::path& cdn_dir) {
  ReleasedActions released;
  const auto apps_dir = cdn_dir / "apps";
  const auto releases = read_json(apps_dir / "releases.json");
  if (!releases || !releases->is_object() || !(*releases)["apps"].is_array()) {
    spdlog::warn("no hosted-app releases in {}: every usage action will be refused",
                 apps_dir.string());
    return released;
  }
  for (const auto& release : (*releases)["apps"]) {
    const auto slug = release.is_object() ? release.value("slug", "") : "";
    const auto version = release.is_object() ? release.value("version", "") : "";
    // Both parts are checked before they are joined into a path.
    if (!is_app_id(slug) || !is_version(version)) {
      spdlog::warn("ignoring hosted-app release entry {}", release.dump());
      continue;
    }
    const auto manifest = read_json(apps_dir / slug / version / "package.json");
    auto actions = manifest ? declared_actions(*manifest) : std::nullopt;
    if (!actions) {
      spdlog::warn("hosted app {} {}: no readable orvia.roiActions", slug, version);
      continue;
    }
    // If a slug is listed twice, the later readable entry replaces the earlier one.
    released.actions_[slug] = std::move(*actions);
  }
  return released;
}

bool ReleasedActions::declares(std::string_view app, std::string_view action) const {
  // An app without an entry and an action its app does not declare both answer false.
  const auto found = actions_.find(app);
  return found != actions_.end() && found->second.contains(action);
}

}  // namespace orvia::gateway::apps
