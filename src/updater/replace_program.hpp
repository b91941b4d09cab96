#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "updater/file_ops.hpp"

namespace orvia::updater {

// Replaces the program at `target` (symbolic links followed) with `bytes` so that it is
// either wholly the old program or wholly the new one: the new program is written beside it
// with the old one's mode, flushed, renamed over it, and the directory is synced. On any
// failure before the rename the old program is untouched and the new file is removed.
std::expected<void, std::string> replace_program(const std::filesystem::path& target,
                                                 std::string_view bytes, const FileOps& ops);

// Writes all of `bytes` to `fd` through `ops.write`; returns 0 or the errno of the failure.
int write_all(const FileOps& ops, int fd, std::string_view bytes);

}  // namespace orvia::updater
