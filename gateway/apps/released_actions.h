#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace orvia::gateway::apps {

// A hosted app's id as sent in "X-Orvia-App": [a-z0-9][a-z0-9-]{0,63}.
bool is_app_id(std::string_view id);

// The usage actions each released hosted app declares (its manifest's `orvia.roiActions`), as the
// CDN stand-in publishes them: `apps/releases.json` names every app's released version and
// `apps/<slug>/<version>/package.json` is that version's manifest.
class ReleasedActions {
 public:
  // Reads the releases once; a missing or unreadable file leaves its apps without declarations.
  static ReleasedActions load(const std::filesystem::path& cdn_dir);

  bool declares(std::string_view app, std::string_view action) const;

 private:
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> actions_;
};

}  // namespace orvia::gateway::apps
