/*
 * Binds each installation step to its POSIX call. Callers go through the returned function objects
 * and read errno after a -1, so the steps made of several calls must keep the errno of the one
 * that failed. Descriptors returned by the two creating steps belong to the caller.
 */
#include "updater/file_ops.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvia::updater {

FileOps system_file_ops() {
  return FileOps{
      .create_temporary =
          [](std::string& path_template) { return ::mkstemp(path_template.data()); },
      .create_exclusive =
          [](const std::string& path, mode_t mode) {
            // O_EXCL makes an existing file an error instead of overwriting it.
            const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            if (fd < 0) return -1;
            // open() applies the umask; the new program must carry the old one's mode.
            if (::fchmod(fd, mode) != 0) {
              // Both cleanup calls can change errno, so it is saved and put back. The caller gets
              // the fchmod error, with the descriptor closed and the file unlinked.
              const int failure = errno;
              ::close(fd);
              ::unlink(path.c_str());
              errno = failure;
              return -1;
            }
            return fd;
          },
      .write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      .fsync = [](int fd) { return ::fsync(fd); },
      .rename = [](const std::string& from,
                   const std::string& to) { return ::rename(from.c_str(), to.c_str()); },
      .sync_directory =
          [](const std::string& directory) {
            // A rename changes the directory's entries, so the directory itself is opened and
            // synced.
            const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return -1;
            const int result = ::fsync(fd);
            // Saved because close could replace the fsync error.
            const int failure = errno;
            ::close(fd);
            errno = failure;
            return result;
          },
  };
}

}  // namespace orvia::updater
