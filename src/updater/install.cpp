/*
 * Streams an update's artifact into a temporary file beside the installed program, reads it back
 * into memory, checks its signature and hands those bytes to `replace_program`. Each step needs
 * the one before it to have succeeded, and the first failure ends the run with its error text. The
 * file's owner lives until the function returns, so cleanup covers each exit after the file is
 * created.
 */
#include "updater/install.hpp"

#include <unistd.h>

#include <cerrno>

#include "text/system_error_text.hpp"
#include "updater/http_get.hpp"
#include "updater/replace_program.hpp"
#include "updater/signature.hpp"

namespace orvia::updater {
namespace {

// Owns the download's temporary file: closed and removed whatever way the install ends.
class DownloadFile {
 public:
  // Takes over an open descriptor and its path without checking either, so construct it only after
  // creation succeeded.
  DownloadFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~DownloadFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  // A copy would close the same descriptor and remove the same path a second time.
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_;
};

std::expected<std::string, std::string> read_back(int fd) {
  // The download's writes left the offset at the end of the file, so reading must first go back to
  // the start.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    return std::unexpected("cannot read the downloaded update: " + text::system_error_text(errno));
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      // A signal cut the read short before any data arrived; nothing is lost, so it is tried
      // again.
      if (errno == EINTR) continue;
      return std::unexpected("cannot read the downloaded update: " +
                             text::system_error_text(errno));
    }
    if (count == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

std::expected<void, std::string> download_and_install(
    const Update& update, std::string_view public_key, const std::filesystem::path& target_path,
    const ProgressCallback& progress, const DownloadLimits& limits, const FileOps& ops) {
  const auto report = [&progress](const DownloadEvent& event) {
    // Calling an empty std::function throws, and callers may pass `{}` when they want no progress.
    if (progress) progress(event);
  };

  std::error_code resolve_error;
  // Follows symbolic links, so the temporary file lands in the real program's directory. A missing
  // program fails here, before any network traffic.
  const std::filesystem::path program = std::filesystem::canonical(target_path, resolve_error);
  if (resolve_error) {
    return std::unexpected("cannot find the installed program " + target_path.string() + ": " +
                           resolve_error.message());
  }

  // Must stay a mutable string: `create_temporary` may rewrite the name in place, and the owner
  // below needs the name as it is after the call.
  std::string temporary =
      (program.parent_path() / (program.filename().string() + ".download.XXXXXX")).string();
  const int fd = ops.create_temporary(temporary);
  if (fd < 0) {
    return std::unexpected("cannot create a file for the download: " +
                           text::system_error_text(errno));
  }
  const DownloadFile download(temporary, fd);

  // The chunk handler can only answer true or false, so the errno travels out through this
  // variable.
  int write_failure = 0;
  const HttpGetHandlers handlers{
      [&report](std::optional<std::uint64_t> length) { report(Started{length}); },
      [&](std::string_view chunk) {
        write_failure = write_all(ops, download.fd(), chunk);
        if (write_failure != 0) return false;
        report(Progress{chunk.size()});
        return true;
      }};
  const auto fetched = http_get(update.url,
                                {.overall_timeout = limits.overall_timeout,
                                 .stall_timeout = limits.stall_timeout,
                                 .stop = limits.stop},
                                handlers);
  // Tested before `fetched`, because a failed write also aborts the transfer, and the disk error
  // is the real cause.
  if (write_failure != 0) {
    return std::unexpected("cannot save the downloaded update: " +
                           text::system_error_text(write_failure));
  }
  if (!fetched) return std::unexpected(fetched.error());
  report(Finished{});

  // The bytes verified here are the very bytes installed, so nothing can swap the file
  // between the check and the install.
  const auto artifact = read_back(download.fd());
  if (!artifact) return std::unexpected(artifact.error());
  if (auto verified = verify_signature(*artifact, update.signature, public_key); !verified) {
    return verified;
  }
  // Last point where a stop counts: `replace_program` takes no stop token and runs to its end.
  if (limits.stop.stop_requested()) return std::unexpected("the update was stopped");
  return replace_program(program, *artifact, ops);
}

}  // namespace orvia::updater
