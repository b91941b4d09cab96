/*
 * Swaps a program file by writing the new bytes to a sibling file and renaming that over the old
 * one. Write, flush, close and rename run in that order; the first errno is kept and stops the
 * later steps, except the close. `write_all` also stores the chunks of the download.
 */
#include "updater/replace_program.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "text/system_error_text.hpp"

namespace orvia::updater {
namespace {

// With the process id this keeps names of concurrent replacements apart.
std::atomic<std::uint64_t> replacement_sequence{0};

// `fetch_add` returns the value before the increment, so in process 41 the first call for /opt/app
// gives /opt/app.41.0.tmp and the next /opt/app.41.1.tmp.
std::filesystem::path new_program_path(const std::filesystem::path& target) {
  return target.parent_path() / (target.filename().string() + "." + std::to_string(::getpid()) +
                                 "." + std::to_string(replacement_sequence.fetch_add(1)) + ".tmp");
}

}  // namespace

int write_all(const FileOps& ops, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ops.write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
    // remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::expected<void, std::string> replace_program(const std::filesystem::path& target,
                                                 std::string_view bytes, const FileOps& ops) {
  std::error_code resolve_error;
  // Without this, the rename would replace a symbolic link itself and leave the program it points
  // to unchanged.
  const std::filesystem::path program = std::filesystem::canonical(target, resolve_error);
  if (resolve_error) {
    return std::unexpected("cannot find the installed program " + target.string() + ": " +
                           resolve_error.message());
  }
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) {
    return std::unexpected("cannot read the installed program: " + text::system_error_text(errno));
  }

  const std::string replacement = new_program_path(program).string();
  const int fd = ops.create_exclusive(replacement, info.st_mode & 07777);
  if (fd < 0) {
    return std::unexpected("cannot create the new program beside the installed one: " +
                           text::system_error_text(errno));
  }

  int failure = write_all(ops, fd, bytes);
  // Flushed before the rename, or a crash could leave the program's name on a file whose contents
  // never reached the disk.
  if (failure == 0 && ops.fsync(fd) != 0) failure = errno;
  // Closes even after a failure, but does not let its own error hide an earlier one.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ops.rename(replacement, program.string()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(replacement.c_str());
    return std::unexpected("cannot install the new program: " + text::system_error_text(failure));
  }

  // The rename has already happened, so an error from here on means that the new program is the
  // installed one.
  if (ops.sync_directory(program.parent_path().string()) != 0) {
    return std::unexpected("the new program is in place but could not be made durable: " +
                           text::system_error_text(errno));
  }
  return {};
}

}  // namespace orvia::updater
