#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvia::gateway::artifacts {

// Where an app's files live on the artifact origin: a version at `/apps/{appId}/v{version}/` and
// the draft at `/apps/{appId}/draft/r{revision}/{key}/`, a fresh base for every saved revision
// (so a frame never shows a stale copy) whose random key only the draft's readers are given.
struct FileAddress {
  enum class Kind { version, draft };
  std::string app_id;
  Kind kind = Kind::version;
  std::int64_t number = 0;  // the version, or the draft's revision
  std::string key;          // the draft revision's key; empty for a version
  std::string path;
};

// The base path of a version's files (without a key) or a draft revision's, ending in "/".
std::string files_base_path(const std::string& app_id, FileAddress::Kind kind, std::int64_t number,
                            const std::string& key = "");

// A request path below `/apps/` read as an address; nothing unless the id is a UUID, the number
// is a whole number from 1, a draft's key is there and the file path keeps to the store's own
// path rule, so nothing that climbs out of the app is ever looked up.
std::optional<FileAddress> read_file_address(std::string_view rest);

}  // namespace orvia::gateway::artifacts
