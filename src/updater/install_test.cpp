/*
 * Runs the update path end to end against a local HTTP server: feed check, download, signature
 * check and replacement of a program in a scratch directory. The signing key and the signed
 * artifact are made once for the suite, while each test gets its own server and install directory.
 * Failure tests share one closing check, that the old program's bytes are intact and that nothing
 * else is left in its directory. The URL rule is tested without the fixture, so it also runs where
 * the signing tool is missing.
 */
#include "updater/install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <stop_token>

#include "testing/temp_files.hpp"
#include "updater/check.hpp"
#include "updater/http_get.hpp"
#include "updater/test_server.hpp"
#include "updater/test_support.hpp"

namespace orvia::updater {
namespace {

using namespace std::chrono_literals;
using orvia::testing::file_names;
using orvia::testing::read_file;
using orvia::testing::TempDir;
using orvia::testing::write_file;
using testing::LocalServer;
using testing::SigningKey;

constexpr const char* kFeedPath = "/orvia-studio-desktop/latest.json";
// The same key goes into the manifest and into `check`; if the two differed, the feed would hold
// no entry for the platform asked for.
constexpr const char* kPlatform = "linux-x86_64";
constexpr std::string_view kOldProgram = "#!/bin/sh\necho orvia 0.2.64\n";

// Splices its arguments into the JSON unescaped, so they must hold no quotes, backslashes or
// control characters.
std::string manifest(const std::string& version, const std::string& url,
                     const std::string& signature) {
  return R"({"version":")" + version + R"(","notes":"n","pub_date":"2026-12-01T10:00:00Z",)" +
         R"("platforms":{")" + kPlatform + R"(":{"url":")" + url + R"(","signature":")" +
         signature + R"("}}})";
}

class UpdaterInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaves the static members empty when the tool is missing. `SetUp` then skips each test, so
    // no body dereferences the null key.
    if (!testing::signing_tool_available()) return;
    keys_ = std::make_unique<TempDir>();
    key_ = std::make_unique<SigningKey>(keys_->path(), "release");
    std::string artifact;
    // The lines add up to 588,890 bytes. That is more than eight times the 65,536-byte buffer used
    // to read the download back, so the read loop has to run many times.
    for (int i = 0; i < 20000; ++i)
      artifact += "orvia 0.2.65 build line " + std::to_string(i) + "\n";
    write_file(keys_->path() / "artifact", artifact);
    signature_ = key_->sign(keys_->path() / "artifact");
    artifact_ = artifact;
  }
  static void TearDownTestSuite() {
    // The key was made inside the directory, so it goes first.
    key_.reset();
    keys_.reset();
  }

  void SetUp() override {
    if (!testing::signing_tool_available()) GTEST_SKIP() << "the signing tool is not installed";
    program_ = install_dir_.path() / "orvia-studio";
    write_file(program_, kOldProgram);
    // Set explicitly, since the mode of a newly written file depends on the umask and a test later
    // expects exactly 0755.
    ASSERT_EQ(::chmod(program_.c_str(), 0755), 0);
    server_.serve("/artifacts/orvia-studio-0.2.65", artifact_);
    server_.serve(kFeedPath,
                  manifest("0.2.65", server_.url("/artifacts/orvia-studio-0.2.65"), signature_));
  }

  // Skips the feed, so a test can point the download at any URL. The signature is still the good
  // artifact's, and the two empty strings are the notes and the publication date.
  Update update_from(const std::string& url) const {
    return Update{"0.2.65", "0.2.64", "", "", url, signature_};
  }

  void expect_old_program_untouched() const {
    EXPECT_EQ(read_file(program_), kOldProgram);
    // Listing the directory catches a leftover download or replacement file, which would show up
    // as a second name.
    EXPECT_EQ(file_names(install_dir_.path()), std::vector<std::string>{"orvia-studio"});
  }

  static inline std::unique_ptr<TempDir> keys_;
  static inline std::unique_ptr<SigningKey> key_;
  static inline std::string artifact_;
  static inline std::string signature_;

  LocalServer server_;
  TempDir install_dir_;
  std::filesystem::path program_;
};

TEST_F(UpdaterInstall, ChecksTheFeedThenDownloadsVerifiesAndReplacesTheProgram) {
  const auto found = check(server_.url(kFeedPath), "0.2.64", kPlatform);
  ASSERT_TRUE(found.has_value()) << found.error();
  // The result nests an optional in an expected: the first check rules out an error, this one
  // rules out "no newer release".
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "0.2.65");

  std::vector<DownloadEvent> events;
  const auto installed =
      download_and_install(**found, key_->public_key_setting(), program_,
                           [&events](const DownloadEvent& event) { events.push_back(event); });

  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_EQ(read_file(program_), artifact_);
  struct stat info {};
  ASSERT_EQ(::stat(program_.c_str(), &info), 0);
  // The mask drops the file-type bits from st_mode and keeps the permission, set-id and sticky
  // bits.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(file_names(install_dir_.path()), std::vector<std::string>{"orvia-studio"});

  // The least a non-empty download can report is one Started, one Progress and one Finished.
  ASSERT_GE(events.size(), 3u);
  ASSERT_TRUE(std::holds_alternative<Started>(events.front()));
  EXPECT_EQ(std::get<Started>(events.front()).content_length, artifact_.size());
  EXPECT_TRUE(std::holds_alternative<Finished>(events.back()));
  std::uint64_t downloaded = 0;
  // Leaves out the first and last events, checked above. Each Progress carries its own chunk's
  // length and not a running total, so the lengths must add up to the artifact's size.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_TRUE(std::holds_alternative<Progress>(events[i])) << "event " << i;
    downloaded += std::get<Progress>(events[i]).chunk_length;
  }
  EXPECT_EQ(downloaded, artifact_.size());

  // Once the running version equals the feed's, the check must succeed with an empty optional and
  // not fail.
  const auto again = check(server_.url(kFeedPath), "0.2.65", kPlatform);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_FALSE(again->has_value());
}

TEST_F(UpdaterInstall, ATamperedArtifactIsRefusedAndTheOldProgramStays) {
  std::string tampered = artifact_;
  // Flips a single bit a third of the way in. The length stays the same, so a size comparison
  // would not notice the change.
  tampered[tampered.size() / 3] ^= 0x20;
  server_.serve("/artifacts/tampered", tampered);
  const auto found = check(server_.url(kFeedPath), "0.2.64", kPlatform);
  ASSERT_TRUE(found.has_value() && found->has_value());
  // Keeps the feed's genuine signature and changes nothing but where the bytes come from.
  Update update = **found;
  update.url = server_.url("/artifacts/tampered");

  const auto installed = download_and_install(update, key_->public_key_setting(), program_, {});

  ASSERT_FALSE(installed.has_value());
  EXPECT_NE(installed.error().find("does not match the downloaded file"), std::string::npos);
  expect_old_program_untouched();
}

TEST_F(UpdaterInstall, DownloadFailuresLeaveTheOldProgramAndNoTemporaryFile) {
  FileOps no_temporary = system_file_ops();
  no_temporary.create_temporary = [](std::string&) {
    // Callers build their message from errno after a negative result, so a replacement operation
    // has to set it as the real call would.
    errno = ENOSPC;
    return -1;
  };
  FileOps failing_write = system_file_ops();
  failing_write.write = [](int, const void*, std::size_t) -> ssize_t {
    // EINTR would not do here: `write_all` retries it, and a write that fails that way each time
    // would loop forever.
    errno = EIO;
    return -1;
  };
  std::stop_source quitting;
  // Requested before the cases are built, so the token taken from this source is already stopped
  // when the download begins.
  quitting.request_stop();
  struct Case {
    const char* name;
    std::string url;
    DownloadLimits limits;
    FileOps ops;
    const char* error;
  };
  const DownloadLimits usual{.overall_timeout = 5000ms};
  const Case cases[] = {
      {"missing artifact", server_.url("/artifacts/none"), usual, system_file_ops(), "HTTP 404"},
      {"overall timeout",
       server_.url("/slow"),
       {.overall_timeout = 300ms},
       system_file_ops(),
       "timed out"},
      // The server carries on after the stall: a download that went on would install it.
      {"stalled download",
       server_.url("/stalling/artifacts/orvia-studio-0.2.65"),
       {.overall_timeout = 5000ms, .stall_timeout = 300ms},
       system_file_ops(),
       "stalled: no data for 300 ms"},
      {"stopped before it starts",
       server_.url("/artifacts/orvia-studio-0.2.65"),
       {.overall_timeout = 5000ms, .stop = quitting.get_token()},
       system_file_ops(),
       "stopped"},
      {"temporary file", server_.url("/artifacts/orvia-studio-0.2.65"), usual, no_temporary,
       "cannot create a file for the download"},
      {"disk write", server_.url("/artifacts/orvia-studio-0.2.65"), usual, failing_write,
       "cannot save the downloaded update: Input/output error"},
      {"plain http elsewhere", "http://192.0.2.1/orvia-studio", usual, system_file_ops(),
       "must use https"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = std::chrono::steady_clock::now();
    const auto installed = download_and_install(update_from(c.url), key_->public_key_setting(),
                                                program_, {}, c.limits, c.ops);
    // A download that sat out the server's pause would take at least this long, so the bound shows
    // that the client gave up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, LocalServer::kStallLength);
    ASSERT_FALSE(installed.has_value());
    EXPECT_NE(installed.error().find(c.error), std::string::npos) << installed.error();
    expect_old_program_untouched();
  }
}

TEST_F(UpdaterInstall, CheckReportsUnreachableOrUnusableFeeds) {
  // Breaks off after the colon, so the text fails as JSON before any field can be looked at.
  server_.serve("/broken.json", "{\"version\": ");
  struct Case {
    std::string url;
    const char* error;
  };
  for (const Case& c :
       {Case{server_.url("/missing.json"), "HTTP 404"},
        Case{server_.url("/broken.json"), "not valid JSON"},
        Case{"http://updates.example/latest.json", "must use https"},
        Case{"file:///etc/passwd", "must use https"}, Case{"not a url", "not a valid URL"}}) {
    const auto found = check(c.url, "0.2.64", kPlatform);
    // An unusable feed has to be an error; an empty optional would read as "already up to date".
    ASSERT_FALSE(found.has_value()) << c.url;
    EXPECT_NE(found.error().find(c.error), std::string::npos) << found.error();
  }
}

TEST(UpdaterUrl, AcceptsHttpsAnywhereAndPlainHttpOnlyOnLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The host 127.0.0.1.evil.example begins with a loopback address, so a prefix comparison would
  // wrongly accept it. The ftp case shows that a loopback host does not excuse other schemes.
  for (const Case& c : {Case{"https://cdn.orvia.example/latest.json", true},
                        Case{"http://127.0.0.1:47802/latest.json", true},
                        Case{"http://localhost:47802/latest.json", true},
                        Case{"http://[::1]:47802/latest.json", true},
                        Case{"http://127.0.0.1.evil.example/latest.json", false},
                        Case{"http://cdn.orvia.example/latest.json", false},
                        Case{"ftp://127.0.0.1/latest.json", false}}) {
    EXPECT_EQ(check_update_url(c.url).has_value(), c.allowed) << c.url;
  }
}

}  // namespace
}  // namespace orvia::updater
