/*
 * Replaces a file by filling a temporary sibling, syncing it and renaming it over the target, so
 * the target path changes only in that last step. The helpers pass failures along as plain errno
 * values, with 0 for success, and the public functions turn them into text. Each call opens its
 * own temporary file, and the only state shared between calls is the atomic sequence counter.
 */
#include "telemetry/publish.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "text/system_error_text.hpp"

namespace orvia::telemetry {
namespace {

// Together with the process id this keeps temporary names unique within and across
// processes.
std::atomic<std::uint64_t> publication_sequence{0};

std::filesystem::path temporary_path_for(const std::filesystem::path& target) {
  const std::uint64_t sequence = publication_sequence.fetch_add(1);
  // The name stays in the target's directory because rename cannot cross file systems. Target
  // settings.json, process 41 and sequence 0 give settings.json.41.0.tmp.
  return target.parent_path() / (target.filename().string() + "." + std::to_string(::getpid()) +
                                 "." + std::to_string(sequence) + ".tmp");
}

// Returns 0 or the errno of the failed write.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may accept only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Returns 0 or the errno of the first failed step; always closes `fd`.
int fill_and_close(int fd, std::string_view bytes, mode_t mode) {
  int failure = 0;
  // The mode passed to open is cut by the umask: 0644 under umask 077 would end up as 0600.
  if (::fchmod(fd, mode) != 0) {
    failure = errno;
  } else if (const int write_failure = write_all(fd, bytes); write_failure != 0) {
    failure = write_failure;
  } else if (::fsync(fd) != 0) {
    failure = errno;
  }
  // A close error counts only if nothing failed before it, so the first cause is the one reported.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return failure;
}

}  // namespace

std::expected<void, std::string> publish(const std::filesystem::path& target,
                                         std::string_view bytes, bool private_file) {
  const std::filesystem::path temporary = temporary_path_for(target);
  const mode_t mode = private_file ? 0600 : 0644;
  // O_EXCL makes open fail on a leftover of the same name instead of writing into it.
  const int fd = ::open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(text::system_error_text(errno));

  int failure = fill_and_close(fd, bytes, mode);
  if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected(text::system_error_text(failure));
  }
  return {};
}

std::expected<void, std::string> remove_if_exists(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return std::unexpected(text::system_error_text(errno));
}

}  // namespace orvia::telemetry
