/*
 * Tests the updater commands through the same handler map the page uses. The fixture combines a
 * real runtime, whose pool runs the jobs, with a fake shell whose main thread is the test itself.
 * A call starts a job, the job posts a task, and the test drains tasks until the call is answered.
 * Most tests script the updater's two operations, while the last one runs the real download
 * against a local server to see how quitting interrupts it.
 */
#include "bridge/services/updater_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "testing/temp_files.hpp"
#include "updater/test_server.hpp"
#include "updater/test_support.hpp"

namespace orvia::services {
namespace {

using namespace std::chrono_literals;
using shell::Json;

// A window shell whose main thread is the test: posted tasks queue up until the test drains them.
class FakeShell : public shell::WindowShell {
 public:
  int run(const shell::ShellOptions&, shell::ShellHooks) override { return 0; }
  void set_menu(std::vector<shell::MenuItem>) override {}
  // Called from pool threads while the test waits, hence the lock and the wake-up.
  void post(std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  // Only records the event. Jobs emit from their own thread, so the list shares the queue's mutex.
  void emit(std::string_view event, const Json& payload) override {
    const std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), payload});
  }
  void deliver(std::string_view, const Json&, bool) override {}
  void quit() override {}
  void set_theme(std::optional<shell::Theme>) override {}
  void start_dragging() override {}
  void toggle_maximize() override {}

  // Runs one posted task on the calling ("main") thread; false when none came in time.
  bool run_next_task() {
    std::unique_lock lock(mutex_);
    // The time limit makes a job that never posts fail the test instead of hanging it.
    if (!posted_.wait_for(lock, 5s, [this] { return !tasks_.empty(); })) return false;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    // Released before the task runs, since the task may call back into this shell, and locking the
    // same mutex twice on one thread is undefined.
    lock.unlock();
    task();
    return true;
  }

  // Returns copies taken under the lock, so a test can poll while a job is still emitting.
  std::vector<Json> events(std::string_view name) {
    const std::lock_guard lock(mutex_);
    std::vector<Json> payloads;
    for (const auto& [event, payload] : events_) {
      if (event == name) payloads.push_back(payload);
    }
    return payloads;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::pair<std::string, Json>> events_;
};

// `settled` separates a rejection from a call that was never answered, as both leave `ok` false.
struct Answer {
  bool settled = false;
  bool ok = false;
  Json value;
};

class UpdaterService : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reads `check_answer_` when the check runs, not when it is registered, so a test can change
    // the answer between calls. `install_` is looked up just as late.
    updater_.check = [this](std::stop_token) { return check_answer_; };
    updater_.download_and_install =
        [this](const updater::Update& update, std::chrono::milliseconds timeout,
               const updater::ProgressCallback& progress, std::stop_token) {
          {
            // Runs on a pool thread. The lock covers only the recording and is released before
            // `install_`, which may block.
            const std::lock_guard lock(mutex_);
            installed_url_ = update.url;
            timeout_ = timeout;
          }
          return install_(progress);
        };
  }

  // Passes a copy of `updater_`, so a test that replaces one of its operations must do so before
  // calling this.
  void register_service() { add_updater_service(services_, shell_, runtime_, updater_); }

  // Calls `name` and returns its answer once settled (running posted tasks meanwhile).
  Answer call(const std::string& name, Json args = Json::object()) {
    // Shared with the responder, which may be kept by a job that outlasts this function.
    auto answer = std::make_shared<Answer>();
    shell::Responder respond([answer](bool ok, std::string json) {
      answer->settled = true;
      answer->ok = ok;
      answer->value = Json::parse(json);
    });
    services_.at(name)(shell::Call{name, std::move(args), std::nullopt, respond});
    // Stops when the call is answered or when no task arrives in time. A call rejected at once,
    // such as an install without an offer, never enters the loop.
    while (!answer->settled && shell_.run_next_task()) {
    }
    return *answer;
  }

  updater::Update offered_{.version = "0.3.0-beta.1",
                           .current_version = "0.2.64",
                           .notes = "Faster start",
                           .pub_date = "2026-12-01T10:00:00Z",
                           .url = "https://cdn.example/orvia-studio-0.3.0",
                           .signature = "c2lnbmF0dXJl"};
  // Copied from `offered_`, which must therefore be declared first. A test that edits `offered_`
  // later has to assign it here again.
  std::expected<std::optional<updater::Update>, std::string> check_answer_{offered_};
  std::function<std::expected<void, std::string>(const updater::ProgressCallback&)> install_ =
      [](const updater::ProgressCallback&) { return std::expected<void, std::string>{}; };

  std::mutex mutex_;
  std::string installed_url_;
  std::chrono::milliseconds timeout_{0};

  // Members are destroyed in reverse order, so the runtime goes before the shell that its jobs
  // post to.
  FakeShell shell_;
  runtime::Runtime runtime_;
  StockServices services_;
  Updater updater_;
};

TEST_F(UpdaterService, InstallsTheCheckedUpdateWithProgressEventsBeforeTheAnswer) {
  install_ = [](const updater::ProgressCallback& progress) {
    // Reports ten bytes in chunks of four and six, so that the comparison below checks both the
    // payloads and their order.
    progress(updater::Started{10});
    progress(updater::Progress{4});
    progress(updater::Progress{6});
    progress(updater::Finished{});
    return std::expected<void, std::string>{};
  };
  register_service();

  const Answer offer = call("updater|check");
  ASSERT_TRUE(offer.ok) << offer.value;
  EXPECT_EQ(offer.value, Json({{"version", "0.3.0-beta.1"},
                               {"currentVersion", "0.2.64"},
                               {"notes", "Faster start"},
                               {"date", "2026-12-01T10:00:00Z"}}));

  // Whatever the page sends, only the update the native side kept is installed.
  const Answer installed =
      call("updater|download_and_install",
           {{"timeoutMs", 600000}, {"url", "https://evil.example/x"}, {"signature", "Zm9v"}});
  ASSERT_TRUE(installed.ok) << installed.value;
  EXPECT_EQ(installed.value, nullptr);
  // The recorded URL is the kept offer's, although the call's arguments carried another one.
  EXPECT_EQ(installed_url_, offered_.url);
  EXPECT_EQ(shell_.events(kUpdaterProgressEvent),
            (std::vector<Json>{{{"event", "Started"}, {"contentLength", 10}},
                               {{"event", "Progress"}, {"chunkLength", 4}},
                               {{"event", "Progress"}, {"chunkLength", 6}},
                               {{"event", "Finished"}}}));

  // The installed release is not offered for a second install.
  const Answer again = call("updater|download_and_install");
  EXPECT_FALSE(again.ok);
}

TEST_F(UpdaterService, CheckAnswersNullWithoutOptionalFieldsAndForgetsAnEarlierOffer) {
  register_service();
  offered_.notes.clear();
  offered_.pub_date.clear();
  check_answer_ = offered_;
  EXPECT_EQ(call("updater|check").value,
            Json({{"version", "0.3.0-beta.1"}, {"currentVersion", "0.2.64"}}));

  // A successful check that finds nothing overwrites the earlier offer with an empty one, which is
  // why the install below is refused.
  check_answer_ = std::optional<updater::Update>{};
  const Answer current = call("updater|check");
  ASSERT_TRUE(current.ok);
  EXPECT_EQ(current.value, nullptr);
  const Answer install = call("updater|download_and_install");
  EXPECT_FALSE(install.ok);
  EXPECT_EQ(install.value, "no update to install: check for updates first");
  // Still empty because the refusal comes before the install operation is ever called.
  EXPECT_TRUE(installed_url_.empty());
}

TEST_F(UpdaterService, FailuresRejectWithTheirTextAndLeaveTheOfferForARetry) {
  install_ = [](const updater::ProgressCallback& progress) {
    // Without a known length, the expected event below has no `contentLength`.
    progress(updater::Started{std::nullopt});
    return std::expected<void, std::string>(std::unexpected("the update's signature is invalid"));
  };
  register_service();

  check_answer_ = std::unexpected("cannot reach the update feed");
  EXPECT_EQ(call("updater|check").value, "cannot reach the update feed");
  // Refused because the failed check stored no offer and none existed before it.
  EXPECT_FALSE(call("updater|download_and_install").ok);

  check_answer_ = offered_;
  ASSERT_TRUE(call("updater|check").ok);
  const Answer failed = call("updater|download_and_install");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, "the update's signature is invalid");
  EXPECT_EQ(shell_.events(kUpdaterProgressEvent), (std::vector<Json>{{{"event", "Started"}}}));

  // The retry runs without a new check, which works only if the failed install kept the offer and
  // cleared `installing`.
  install_ = [](const updater::ProgressCallback&) { return std::expected<void, std::string>{}; };
  EXPECT_TRUE(call("updater|download_and_install").ok);
}

TEST_F(UpdaterService, TimeoutIsBoundedByTenMinutes) {
  register_service();
  // Covers the default, a value within range, one cut down to the limit, a string and a negative
  // number.
  const struct {
    Json args;
    std::optional<std::chrono::milliseconds> timeout;  // nullopt: rejected
  } cases[] = {
      {Json::object(), 600000ms},          {{{"timeoutMs", 1500}}, 1500ms},
      {{{"timeoutMs", 9e9}}, 600000ms},    {{{"timeoutMs", "600000"}}, std::nullopt},
      {{{"timeoutMs", -1}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // Needed in every round, because a successful install clears the offer.
    ASSERT_TRUE(call("updater|check").ok);
    // Reset so that a rejected case can show the operation never ran: the value must still be zero
    // afterwards.
    timeout_ = 0ms;
    const Answer answer = call("updater|download_and_install", c.args);
    EXPECT_EQ(answer.ok, c.timeout.has_value()) << answer.value;
    EXPECT_EQ(timeout_, c.timeout.value_or(0ms));
  }
}

TEST_F(UpdaterService, ASecondInstallWhileOneRunsIsRefused) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  install_ = [released](const updater::ProgressCallback&) {
    // Holds the first install on its pool thread until the test lets it go, so the second request
    // surely overlaps it.
    released.wait();
    return std::expected<void, std::string>{};
  };
  register_service();
  ASSERT_TRUE(call("updater|check").ok);

  auto first = std::make_shared<Answer>();
  // Invoked directly because call() would wait for an answer that can't come before the release.
  services_.at("updater|download_and_install")(
      shell::Call{"updater|download_and_install", Json::object(), std::nullopt,
                  shell::Responder([first](bool ok, std::string) {
                    first->settled = true;
                    first->ok = ok;
                  })});
  // Rejected synchronously by the `installing` check, so call() returns without draining a task.
  const Answer second = call("updater|download_and_install");
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.value, "an update is already being installed");

  // Must come before the loop, since the first install posts its final task only once it is
  // unblocked.
  release.set_value();
  while (!first->settled && shell_.run_next_task()) {
  }
  EXPECT_TRUE(first->ok);
}

TEST_F(UpdaterService, QuittingDuringADownloadStopsItAtOnceAndInstallsNothing) {
  if (!updater::testing::signing_tool_available())
    GTEST_SKIP() << "the signing tool is not installed";
  const orvia::testing::TempDir directory;
  const updater::testing::SigningKey key(directory.path(), "release");
  std::string artifact;
  // Each line is 24 bytes plus its digits, 568890 bytes in total, so that half of it is still a
  // sizeable download.
  for (int i = 0; i < 20000; ++i) artifact += "orvia 0.3.0 build line " + std::to_string(i) + "\n";
  orvia::testing::write_file(directory.path() / "artifact", artifact);
  updater::testing::LocalServer server;
  server.serve("/orvia-studio-0.3.0", artifact);
  // The artifact is served without the `/stalling` prefix; asking for it with the prefix makes the
  // server pause partway.
  offered_.url = server.url("/stalling/orvia-studio-0.3.0");
  // Signed with the key the install checks against, so a bad signature can't be the reason nothing
  // gets installed.
  offered_.signature = key.sign(directory.path() / "artifact");
  check_answer_ = offered_;

  const orvia::testing::TempDir install_directory;
  const auto program = install_directory.path() / "orvia-studio";
  orvia::testing::write_file(program, "old program");
  updater_.download_and_install =
      [&](const updater::Update& update, std::chrono::milliseconds timeout,
          const updater::ProgressCallback& progress, std::stop_token stop) {
        return updater::download_and_install(update, key.public_key_setting(), program, progress,
                                             {.overall_timeout = timeout, .stop = std::move(stop)});
      };
  register_service();
  ASSERT_TRUE(call("updater|check").ok);
  services_.at("updater|download_and_install")(
      shell::Call{"updater|download_and_install", Json::object(), std::nullopt,
                  shell::Responder([](bool, std::string) {})});
  // Half of the artifact has arrived and the rest is held back.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Two events mean that the download has started and a first chunk has been reported, so the
  // shutdown below hits a transfer in progress.
  while (shell_.events(kUpdaterProgressEvent).size() < 2 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(shell_.events(kUpdaterProgressEvent).size(), 2u);

  const auto quitting = std::chrono::steady_clock::now();
  runtime_.shutdown();
  // Finishing in under half the stall shows that the shutdown interrupted the transfer rather than
  // waiting for the server to resume.
  EXPECT_LT(std::chrono::steady_clock::now() - quitting,
            updater::testing::LocalServer::kStallLength / 2);
  EXPECT_TRUE(orvia::testing::read_file(program) == "old program") << "the update was installed";
  // The old program must be the only entry, so a partial download left beside it would fail the
  // test too.
  EXPECT_EQ(orvia::testing::file_names(install_directory.path()),
            std::vector<std::string>{"orvia-studio"});
}

}  // namespace
}  // namespace orvia::services
