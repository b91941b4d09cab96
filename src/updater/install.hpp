#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "updater/file_ops.hpp"
#include "updater/manifest.hpp"

namespace orvia::updater {

// Download progress, in the order they occur: one Started, a Progress per received chunk,
// one Finished once the whole artifact is on disk (before it is verified and installed).
struct Started {
  std::optional<std::uint64_t> content_length;
};
struct Progress {
  std::uint64_t chunk_length = 0;
};
struct Finished {};
using DownloadEvent = std::variant<Started, Progress, Finished>;
using ProgressCallback = std::function<void(const DownloadEvent&)>;

inline constexpr std::chrono::milliseconds kDefaultInstallTimeout{600000};
// The page gives up on a download after 60 s without a progress event; the updater gives up
// well before, so the user is never told the update failed while it still downloads.
inline constexpr std::chrono::milliseconds kDefaultStallTimeout{45000};

struct DownloadLimits {
  std::chrono::milliseconds overall_timeout = kDefaultInstallTimeout;
  // Longest wait for the next byte of the artifact.
  std::chrono::milliseconds stall_timeout = kDefaultStallTimeout;
  // A stop request (the app quitting) ends the download, and an install not yet begun never
  // begins.
  std::stop_token stop{};
};

// Downloads `update` into a private temporary file beside `target_path`, verifies it against
// `public_key` (the base64 public-key setting), and only then replaces the program at
// `target_path` atomically. On any failure, a stall or a stop request the temporary files are
// gone and the installed program is unchanged.
std::expected<void, std::string> download_and_install(const Update& update,
                                                      std::string_view public_key,
                                                      const std::filesystem::path& target_path,
                                                      const ProgressCallback& progress,
                                                      const DownloadLimits& limits = {},
                                                      const FileOps& ops = system_file_ops());

}  // namespace orvia::updater
