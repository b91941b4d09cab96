/*
 * Runs publish and remove_if_exists against real temporary directories and checks both the
 * returned text and what is left on disk. An inotify watcher reveals the short-lived temporary
 * names, which are gone again by the time publish returns. The expected error texts carry Linux
 * errno numbers.
 */
#include "telemetry/publish.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_files.hpp"

namespace orvia::telemetry {
namespace {

using testing::file_names;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Names of the files created in a directory, in order, as inotify reports them.
class CreatedFiles {
 public:
  // The watch must exist before the files do, since inotify reports only what happens after it is
  // added. IN_CREATE leaves out renames, so the target's own arrival is not listed.
  explicit CreatedFiles(const std::filesystem::path& directory)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, directory.c_str(), IN_CREATE) < 0) {
      throw std::runtime_error("inotify set-up failed");
    }
  }
  ~CreatedFiles() { ::close(fd_); }
  CreatedFiles(const CreatedFiles&) = delete;
  CreatedFiles& operator=(const CreatedFiles&) = delete;

  std::vector<std::string> take() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    // The descriptor is non-blocking, so read returns -1 once the queue is drained and the loop
    // ends instead of waiting.
    for (ssize_t size; (size = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0) names.emplace_back(event->name);
        // Events vary in size: len counts the name with its padding, so header plus len reaches
        // the next one.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_;
};

TEST(Publish, TemporaryNamesCarryPidAndSequenceAndAreCreatedExclusively) {
  TempDir dir;
  const auto target = dir.path() / "settings.json";
  CreatedFiles created(dir.path());

  ASSERT_TRUE(publish(target, "one", false).has_value());
  ASSERT_TRUE(publish(target, "two", false).has_value());
  const auto names = created.take();
  ASSERT_EQ(names.size(), 2u);
  const std::regex scheme("settings\\.json\\." + std::to_string(::getpid()) + "\\.(\\d+)\\.tmp");
  std::smatch first;
  std::smatch second;
  ASSERT_TRUE(std::regex_match(names[0], first, scheme)) << names[0];
  ASSERT_TRUE(std::regex_match(names[1], second, scheme)) << names[1];
  // The counter is shared by the whole process, so the next number is worked out from an observed
  // name rather than assumed to start at 0.
  const auto next = std::stoull(second[1]) + 1;
  EXPECT_EQ(std::stoull(first[1]) + 1, std::stoull(second[1]));

  // A file already holding the next temporary name is never shared or overwritten.
  const auto squatter = dir.path() / ("settings.json." + std::to_string(::getpid()) + "." +
                                      std::to_string(next) + ".tmp");
  write_file(squatter, "not mine");
  // O_EXCL makes open fail with EEXIST, and publish returns before its clean-up, so the squatter
  // survives.
  const auto refused = publish(target, "three", false);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "File exists (os error 17)");
  EXPECT_EQ(read_file(squatter), "not mine");
  EXPECT_EQ(read_file(target), "two");
}

TEST(Publish, FailedRenameLeavesTargetAndNoTemporaryFile) {
  TempDir dir;
  const auto target = dir.path() / "settings.json";
  // A file cannot be renamed over a directory, so publish fails at its last step, with the
  // temporary file already written.
  std::filesystem::create_directory(target);
  write_file(target / "keep", "kept");

  const auto result = publish(target, "new", false);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
  EXPECT_EQ(file_names(dir.path()), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(read_file(target / "keep"), "kept");
}

TEST(Publish, MissingDirectoryFailsAtCreate) {
  TempDir dir;
  const auto result = publish(dir.path() / "absent" / "settings.json", "x", false);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
}

TEST(Publish, ConcurrentPublicationsNeverCollide) {
  TempDir dir;
  const auto target = dir.path() / "settings.json";
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  // One slot per thread, so the increments need no lock.
  std::vector<int> failures(kThreads, 0);
  {
    // jthread joins in its destructor, so leaving this scope finishes all 4 * 25 = 100
    // publications before the checks.
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        for (int round = 0; round < kRounds; ++round) {
          if (!publish(target, "writer " + std::to_string(t), false)) ++failures[t];
        }
      });
    }
  }
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  EXPECT_TRUE(read_file(target).starts_with("writer "));
  EXPECT_EQ(file_names(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(RemoveIfExists, DeletesOrToleratesAbsenceOtherwiseReports) {
  TempDir dir;
  const auto file = dir.path() / "orvia-telemetry.json";
  write_file(file, "{}");
  EXPECT_TRUE(remove_if_exists(file).has_value());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(remove_if_exists(file).has_value());

  const auto directory = dir.path() / "busy";
  // On Linux, unlink on a directory gives EISDIR rather than ENOENT, so the error is reported.
  std::filesystem::create_directory(directory);
  const auto result = remove_if_exists(directory);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
}

}  // namespace
}  // namespace orvia::telemetry
