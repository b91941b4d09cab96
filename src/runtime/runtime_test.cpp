/*
 * Exercises the runtime with real threads: tasks and blocking jobs report to the test thread
 * through promises and latches. The cases cover a blocked job leaving the task thread free,
 * results and exceptions returning through co_await, jobs running side by side, and shutdown
 * reaching a job in progress.
 */
#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>

namespace orvia::runtime {
namespace {

using namespace std::chrono_literals;

// An upper bound for waits, so a stalled runtime fails the check; a passing run does not spend it.
constexpr auto kPatience = 10s;

TEST(Runtime, BlockingJobDoesNotOccupyTheOnlyTaskThread) {
  Runtime runtime(RuntimeOptions{.async_threads = 1, .max_blocking_threads = 4});
  std::promise<void> release_job;
  std::promise<std::thread::id> task_thread;
  std::promise<std::pair<std::thread::id, std::thread::id>> job_outcome;

  // Coroutine lambdas keep their captures in the lambda object, so each one is named and
  // outlives its task.
  auto blocked_task = [&]() -> boost::asio::awaitable<void> {
    const auto before = std::this_thread::get_id();
    const auto job_thread = co_await runtime.run_blocking([&] {
      release_job.get_future().wait();
      return std::this_thread::get_id();
    });
    job_outcome.set_value({before, job_thread});
  };
  auto second_task = [&]() -> boost::asio::awaitable<void> {
    task_thread.set_value(std::this_thread::get_id());
    co_return;
  };
  runtime.spawn(blocked_task());
  // With the single task thread free while the job blocks, the second task still runs.
  runtime.spawn(second_task());

  auto second = task_thread.get_future();
  const bool second_ran = second.wait_for(kPatience) == std::future_status::ready;
  // Comes before the assertion, which leaves the test on failure, so the job is released on both
  // paths.
  release_job.set_value();
  ASSERT_TRUE(second_ran);
  EXPECT_NE(second.get(), std::this_thread::get_id());
  auto outcome = job_outcome.get_future();
  ASSERT_EQ(outcome.wait_for(kPatience), std::future_status::ready);
  const auto [task, job] = outcome.get();
  EXPECT_NE(task, job);
}

TEST(Runtime, ResultAndFailureComeBackToTheTask) {
  Runtime runtime;
  std::promise<std::string> seen;
  auto task = [&]() -> boost::asio::awaitable<void> {
    const std::string value = co_await runtime.run_blocking([] { return std::string("value"); });
    try {
      // The pool thread catches this exception and passes it back as an exception_ptr; the next
      // line runs only if it got lost on the way.
      co_await runtime.run_blocking([]() -> int { throw std::runtime_error("job failed"); });
      seen.set_value(value + ", no failure");
    } catch (const std::runtime_error& failure) {
      seen.set_value(value + ", " + failure.what());
    }
  };
  runtime.spawn(task());
  auto result = seen.get_future();
  ASSERT_EQ(result.wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(result.get(), "value, job failed");
}

TEST(Runtime, ConcurrentBlockingJobsEachGetAThread) {
  // Each job waits for all the others: this only finishes when they all run at once.
  constexpr int kJobs = 3;
  // The cap must be no lower than kJobs: with two threads, two jobs would wait at the latch while
  // the third stayed queued.
  Runtime runtime(RuntimeOptions{.async_threads = 1, .max_blocking_threads = kJobs});
  std::latch all_running(kJobs);
  std::latch all_done(kJobs);
  auto task = [&]() -> boost::asio::awaitable<void> {
    co_await runtime.run_blocking([&] {
      all_running.arrive_and_wait();
      // run_blocking refuses jobs that return void, hence the dummy value.
      return 0;
    });
    // Reached only after the task has resumed, so the latch also proves that every result came
    // back to the single task thread.
    all_done.count_down();
  };
  for (int i = 0; i < kJobs; ++i) {
    runtime.spawn(task());
  }
  // A latch has no timed wait; waiting on another thread gives a future that has one.
  auto finished = std::async(std::launch::async, [&] { all_done.wait(); });
  EXPECT_EQ(finished.wait_for(kPatience), std::future_status::ready);
}

TEST(Runtime, ShutdownStopsARunningJobThatWatchesItsToken) {
  std::promise<void> job_started;
  std::promise<bool> job_saw_stop;
  auto runtime = std::make_unique<Runtime>();
  auto task = [&]() -> boost::asio::awaitable<void> {
    co_await runtime->run_blocking([&](std::stop_token stop) {
      job_started.set_value();
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
      }
      job_saw_stop.set_value(stop.stop_requested());
      return 0;
    });
  };
  runtime->spawn(task());
  // Shutdown has to meet a running job, because a job still in the queue would be dropped unrun.
  job_started.get_future().wait();
  auto shut = std::async(std::launch::async, [&] {
    runtime->shutdown();
    // The repeated call checks that shutdown is idempotent.
    runtime->shutdown();
  });
  // Half the patience tells the outcomes apart: a job that missed the stop request would loop for
  // 10 s, past this 5 s limit.
  ASSERT_EQ(shut.wait_for(kPatience / 2), std::future_status::ready);
  EXPECT_TRUE(job_saw_stop.get_future().get());
  // The destructor shuts down once more, while the promises and the task lambda still exist.
  runtime.reset();
}

}  // namespace
}  // namespace orvia::runtime
