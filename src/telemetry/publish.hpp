#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvia::telemetry {

// Atomically replaces `target` with `bytes`: a reader sees the old file or the new one,
// never a partial one. Private files are owner-only (0600), others 0644 whatever the umask.
// On failure the target keeps its previous content and no temporary file is left behind.
std::expected<void, std::string> publish(const std::filesystem::path& target,
                                         std::string_view bytes, bool private_file);

// Deletes `path`; a file that is already gone counts as success.
std::expected<void, std::string> remove_if_exists(const std::filesystem::path& path);

}  // namespace orvia::telemetry
