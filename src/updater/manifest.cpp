/*
 * Turns the feed's JSON text into a Manifest, then picks the release that suits the running
 * version and platform. Faults in the top-level fields fail the parse at once, while a fault
 * inside a platform entry is stored with that entry and surfaces only if select_update chooses it.
 * Errors are returned as text naming the place and field, and malformed JSON does not throw.
 */
#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "updater/version.hpp"

namespace orvia::updater {
namespace {

using nlohmann::json;

// `object` must already be known to be a JSON object. `where` opens the message, as in: update
// manifest has no "version".
std::expected<std::string, std::string> required_string(const json& object, const char* key,
                                                        const std::string& where) {
  const auto field = object.find(key);
  if (field == object.end()) return std::unexpected(where + " has no \"" + key + "\"");
  if (!field->is_string()) return std::unexpected(where + " field \"" + key + "\" is not a string");
  return field->get<std::string>();
}

// Only a missing key counts as absent and gives an empty string. A key that is present with
// another type, including null, is still an error.
std::expected<std::string, std::string> optional_string(const json& object, const char* key,
                                                        const std::string& where) {
  if (!object.contains(key)) return std::string();
  return required_string(object, key, where);
}

// Stops at the first fault, so an entry lacking both fields reports only "url". The strings are
// not checked further here.
std::expected<PlatformRelease, std::string> parse_platform(const std::string& key,
                                                           const json& entry) {
  const std::string where = "update manifest platform \"" + key + "\"";
  if (!entry.is_object()) return std::unexpected(where + " is not an object");
  auto url = required_string(entry, "url", where);
  if (!url) return std::unexpected(url.error());
  auto signature = required_string(entry, "signature", where);
  if (!signature) return std::unexpected(signature.error());
  return PlatformRelease{std::move(*url), std::move(*signature)};
}

}  // namespace

std::expected<Manifest, std::string> parse_manifest(std::string_view json_text) {
  // The false argument turns exceptions off, so bad input gives a discarded value to test for.
  const json document = json::parse(json_text, nullptr, false);
  if (document.is_discarded()) return std::unexpected("update manifest is not valid JSON");
  const std::string where = "update manifest";
  if (!document.is_object()) return std::unexpected(where + " is not a JSON object");

  Manifest manifest;
  auto version = required_string(document, "version", where);
  if (!version) return std::unexpected(version.error());
  manifest.version = std::move(*version);
  auto notes = optional_string(document, "notes", where);
  if (!notes) return std::unexpected(notes.error());
  manifest.notes = std::move(*notes);
  auto pub_date = optional_string(document, "pub_date", where);
  if (!pub_date) return std::unexpected(pub_date.error());
  manifest.pub_date = std::move(*pub_date);

  const auto platforms = document.find("platforms");
  if (platforms == document.end()) return std::unexpected(where + " has no \"platforms\"");
  if (!platforms->is_object()) {
    return std::unexpected(where + " field \"platforms\" is not an object");
  }
  // An empty object is accepted here; the missing platform is then reported by select_update, and
  // only when the version is newer.
  for (const auto& [key, entry] : platforms->items()) {
    // The result is stored whether it succeeded or failed. If one platform's entry is a number and
    // another's is well formed, the second can still be installed.
    manifest.platforms.emplace(key, parse_platform(key, entry));
  }
  return manifest;
}

std::expected<std::optional<Update>, std::string> select_update(const Manifest& manifest,
                                                                std::string_view current_version,
                                                                std::string_view platform_key) {
  // Versions are compared before the platform is looked up, so a program that is up to date gets
  // no error when its platform is missing or malformed.
  const auto newer = is_newer(manifest.version, current_version);
  if (!newer) return std::unexpected(newer.error());
  if (!*newer) return std::nullopt;

  // The map's std::less<> comparator allows lookup by string_view without building a string.
  const auto platform = manifest.platforms.find(platform_key);
  if (platform == manifest.platforms.end()) {
    return std::unexpected("update manifest has no release for platform \"" +
                           std::string(platform_key) + "\"");
  }
  // The fault recorded during parsing is reported here, now that this entry is the one needed.
  if (!platform->second) return std::unexpected(platform->second.error());
  // The strings are copied, so the Update stays valid after check's local manifest is gone.
  return Update{manifest.version,  std::string(current_version), manifest.notes,
                manifest.pub_date, platform->second->url,        platform->second->signature};
}

}  // namespace orvia::updater
