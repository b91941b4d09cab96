#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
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

// Downloads `update` into a private temporary file beside `target_path`, verifies it against
// `public_key` (the base64 public-key setting), and only then replaces the program at
// `target_path` atomically. On any failure the temporary files are gone and the installed
// program is unchanged.
std::expected<void, std::string> download_and_install(
    const Update& update, std::string_view public_key, const std::filesystem::path& target_path,
    const ProgressCallback& progress,
    std::chrono::milliseconds overall_timeout = kDefaultInstallTimeout,
    const FileOps& ops = system_file_ops());

}  // namespace orvia::updater
