#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace orvia::updater {

// The file-system steps of an installation, each with POSIX conventions (-1 and errno on
// failure), so tests can make any one of them fail.
struct FileOps {
  // mkstemp-style: replaces the trailing XXXXXX of `path_template` and creates a private
  // (0600) file; returns its descriptor.
  std::function<int(std::string& path_template)> create_temporary;
  // Creates `path`, which must not exist, with exactly `mode`; returns its descriptor.
  std::function<int(const std::string& path, mode_t mode)> create_exclusive;
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const std::string& from, const std::string& to)> rename;
  // Makes a completed rename inside `directory` durable.
  std::function<int(const std::string& directory)> sync_directory;
};

FileOps system_file_ops();

}  // namespace orvia::updater
