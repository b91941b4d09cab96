/*
 * Runs replace_program against real temporary directories, first with the system's file operations
 * and then with one step made to fail. After each run the tests look at what is left on disk: the
 * program's bytes, its mode, or the directory listing. Failures before the rename must leave the
 * old program, while a failed directory sync comes after it and leaves the new one.
 */
#include "updater/replace_program.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "testing/temp_files.hpp"

namespace orvia::updater {
namespace {

using orvia::testing::file_names;
using orvia::testing::read_file;
using orvia::testing::TempDir;
using orvia::testing::write_file;

constexpr std::string_view kOldProgram = "old program bytes";
constexpr std::string_view kNewProgram = "new program bytes, somewhat longer";

// Masks off the file type so the result compares directly with a chmod value such as 0775.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// One value for each FileOps call that replace_program makes, in the order it makes them.
enum class Step { create, write, fsync, rename, sync_directory };

// The real file system with one step failing with EIO. The write step fails only after a first
// short write has put part of the new program on disk.
FileOps failing_at(Step step) {
  // Starting from the system operations means the steps not replaced below do their real work.
  FileOps ops = system_file_ops();
  // Taking any arguments lets the same lambda stand in for operations with different signatures.
  const auto fail = [](auto...) {
    errno = EIO;
    return -1;
  };
  switch (step) {
    case Step::create:
      ops.create_exclusive = fail;
      break;
    case Step::write:
      // The counter lives in the lambda. The first call writes at most 4 bytes, "new " of the new
      // program; write_all then drops those and calls again for the rest, which fails.
      ops.write = [calls = 0](int fd, const void* data, std::size_t size) mutable -> ssize_t {
        if (calls++ == 0) return ::write(fd, data, std::min<std::size_t>(size, 4));
        errno = EIO;
        return -1;
      };
      break;
    case Step::fsync:
      ops.fsync = fail;
      break;
    case Step::rename:
      ops.rename = fail;
      break;
    case Step::sync_directory:
      ops.sync_directory = fail;
      break;
  }
  return ops;
}

TEST(UpdaterReplaceProgram, ReplacesTheProgramKeepingItsModeAndLeavingNoTemporaryFile) {
  const TempDir directory;
  const auto program = directory.path() / "orvia-studio";
  write_file(program, kOldProgram);
  ASSERT_EQ(::chmod(program.c_str(), 0775), 0);
  // With 022 a plain create would turn 0775 into 0755, so the mode check below would notice a mode
  // left to the umask.
  const mode_t previous_umask = ::umask(022);  // would strip the group write bit on create

  // The umask belongs to the whole process, so it is put back before any assertion can leave the
  // test.
  const auto replaced = replace_program(program, kNewProgram, system_file_ops());
  ::umask(previous_umask);

  ASSERT_TRUE(replaced.has_value()) << replaced.error();
  EXPECT_EQ(read_file(program), kNewProgram);
  EXPECT_EQ(mode_of(program), 0775u);
  // Comparing the full listing also catches a leftover file whatever its generated name.
  EXPECT_EQ(file_names(directory.path()), std::vector<std::string>{"orvia-studio"});
}

TEST(UpdaterReplaceProgram, ThroughASymbolicLinkReplacesTheProgramAndKeepsTheLink) {
  const TempDir directory;
  std::filesystem::create_directory(directory.path() / "bin");
  const auto program = directory.path() / "bin" / "orvia-studio";
  const auto link = directory.path() / "orvia";
  write_file(program, kOldProgram);
  std::filesystem::create_symlink(program, link);

  const auto replaced = replace_program(link, kNewProgram, system_file_ops());

  ASSERT_TRUE(replaced.has_value()) << replaced.error();
  // A rename onto the link's own path would have turned it into a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(program), kNewProgram);
}

TEST(UpdaterReplaceProgram, AFailedStepLeavesTheOldProgramAndNoTemporaryFile) {
  struct Case {
    Step step;
    const char* name;
  };
  // sync_directory is missing here because it fails after the rename and so has a different
  // outcome, tested separately below.
  for (const Case& c : {Case{Step::create, "create"}, Case{Step::write, "write"},
                        Case{Step::fsync, "fsync"}, Case{Step::rename, "rename"}}) {
    SCOPED_TRACE(c.name);
    const TempDir directory;
    const auto program = directory.path() / "orvia-studio";
    write_file(program, kOldProgram);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    const auto replaced = replace_program(program, kNewProgram, failing_at(c.step));

    ASSERT_FALSE(replaced.has_value());
    // This text belongs to EIO, so it shows that the errno of the failed step survives the cleanup
    // that follows.
    EXPECT_NE(replaced.error().find("Input/output error (os error 5)"), std::string::npos)
        << replaced.error();
    EXPECT_EQ(read_file(program), kOldProgram);
    EXPECT_EQ(mode_of(program), 0755u);
    EXPECT_EQ(file_names(directory.path()), std::vector<std::string>{"orvia-studio"});
  }
}

TEST(UpdaterReplaceProgram, ADirectorySyncFailureIsReportedThoughTheNewProgramIsInPlace) {
  const TempDir directory;
  const auto program = directory.path() / "orvia-studio";
  write_file(program, kOldProgram);

  const auto replaced = replace_program(program, kNewProgram, failing_at(Step::sync_directory));

  ASSERT_FALSE(replaced.has_value());
  EXPECT_NE(replaced.error().find("in place but could not be made durable"), std::string::npos);
  // The error does not mean the old program is still there: the rename was done before the sync
  // failed.
  EXPECT_EQ(read_file(program), kNewProgram);
  EXPECT_EQ(file_names(directory.path()), std::vector<std::string>{"orvia-studio"});
}

TEST(UpdaterReplaceProgram, AMissingProgramIsAnErrorAndCreatesNothing) {
  const TempDir directory;
  const auto replaced =
      replace_program(directory.path() / "orvia-studio", kNewProgram, system_file_ops());
  ASSERT_FALSE(replaced.has_value());
  EXPECT_NE(replaced.error().find("cannot find the installed program"), std::string::npos);
  // An empty listing shows that the failure came before any temporary file was created.
  EXPECT_TRUE(file_names(directory.path()).empty());
}

}  // namespace
}  // namespace orvia::updater
