#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvia::updater {

// One platform's artifact in the release manifest.
struct PlatformRelease {
  std::string url;
  // Base64 of the detached signature file's text.
  std::string signature;
};

// The release manifest served by the update feed (format in README.md). Each platform entry
// is checked on its own, so a malformed entry for another platform does not hide ours.
struct Manifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::map<std::string, std::expected<PlatformRelease, std::string>, std::less<>> platforms;
};

// What `check` offers: a release newer than the running one, for this platform.
struct Update {
  std::string version;
  std::string current_version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;
};

std::expected<Manifest, std::string> parse_manifest(std::string_view json_text);

// Picks this platform's release when the manifest's version is strictly newer than
// `current_version`; nothing when it is equal or older.
std::expected<std::optional<Update>, std::string> select_update(const Manifest& manifest,
                                                                std::string_view current_version,
                                                                std::string_view platform_key);

}  // namespace orvia::updater
