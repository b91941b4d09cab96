#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvia::gateway::artifacts {

// Where an app's files live on the artifact origin: a version at `/apps/{appId}/v{version}/{key}/`
// and the draft at `/apps/{appId}/draft/r{revision}/{key}/`, a fresh base for every saved revision
// (so a frame never shows a stale copy). The origin reads no credentials and viewers know the
// app's id, so each version and each draft revision has its own random key that only the source
// answers of people who may read it give out.
struct FileAddress {
  enum class Kind { version, draft };
  std::string app_id;
  Kind kind = Kind::version;
  std::int64_t number = 0;  // the version, or the draft's revision
  std::string key;
  std::string path;
};

// A fresh random key for a version's or a draft revision's address (128 bits, URL-safe Base64).
std::string new_address_key();

// Whether the key a request gave is the stored one, compared in constant time so that answer
// times do not reveal how much of a key was right. An empty stored key never matches.
bool address_key_matches(std::string_view stored, std::string_view given);

// The base path of a version's or a draft revision's files, ending in "/"; without a key (a
// platform app's version, whose files are not here) it names nothing this origin serves.
std::string files_base_path(const std::string& app_id, FileAddress::Kind kind, std::int64_t number,
                            const std::string& key);

// A request path below `/apps/` read as an address; nothing unless the id is a UUID, the number
// is a whole number from 1, a key is there and the file path keeps to the store's own path rule,
// so nothing that climbs out of the app is ever looked up.
std::optional<FileAddress> read_file_address(std::string_view rest);

}  // namespace orvia::gateway::artifacts
