/*
 * Runs a real Scheduler on its own I/O thread and work pool and records the time that each job
 * call is given. SchedulerLoop owns the threads and the list of seen times, which the pool writes
 * and the test thread reads under one mutex. The clock is fixed, so the recorded times can be
 * compared exactly.
 */
#include "schedules/scheduler.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <stdexcept>
#include <thread>

namespace orvia::gateway::schedules {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

const TimePoint kNow = TimePoint{} + std::chrono::hours(24 * 20000);

// A scheduler on its own I/O thread and pool, torn down in the order the gateway uses.
class SchedulerLoop {
 public:
  explicit SchedulerLoop(std::chrono::milliseconds period)
      : scheduler_(std::make_unique<Scheduler>(
            io_, work_, [] { return kNow; }, period)),
        thread_([this] { io_.run(); }) {}
  ~SchedulerLoop() {
    // Stopped while the I/O thread still runs; the scheduler is destroyed only after the join, as
    // handlers on that thread hold its pointer.
    scheduler_->stop();
    guard_.reset();
    io_.stop();
    thread_.join();
    scheduler_.reset();
  }
  Scheduler& scheduler() { return *scheduler_; }

  // Records each sweep's time; bounded waits for a number of them.
  Scheduler::Job recorder() {
    return [this](TimePoint now) {
      std::lock_guard lock(mutex_);
      seen_.push_back(now);
      changed_.notify_all();
    };
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The count is tested under the lock before waiting, so calls that already happened count and
    // no notification is missed.
    return changed_.wait_for(lock, 5s, [&] { return seen_.size() >= count; });
  }
  std::vector<TimePoint> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  asio::io_context io_;
  // Keeps io_.run() from returning while nothing is queued, as is the case before start().
  asio::executor_work_guard<asio::io_context::executor_type> guard_{io_.get_executor()};
  asio::thread_pool work_{2};
  std::unique_ptr<Scheduler> scheduler_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TimePoint> seen_;
};

TEST(Scheduler, AWakeRunsEveryJobWithTheClocksTimeEvenPastAFailingOne) {
  // A period of one hour keeps the timer from expiring during the test, so the sweep comes from
  // wake().
  SchedulerLoop loop(1h);
  loop.scheduler().add("fails", [](TimePoint) { throw std::runtime_error("broken job"); });
  loop.scheduler().add("records", loop.recorder());
  loop.scheduler().add("records too", loop.recorder());
  loop.scheduler().start();
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(loop.seen().empty()) << "nothing runs before the period or a wake";

  loop.scheduler().wake();
  ASSERT_TRUE(loop.wait_for(2));
  // Two recorders in one sweep give two entries, although the job registered before them throws.
  EXPECT_EQ(loop.seen(), (std::vector<TimePoint>{kNow, kNow}));
}

TEST(Scheduler, SweepsEveryPeriodUntilStopped) {
  SchedulerLoop loop(10ms);
  loop.scheduler().add("records", loop.recorder());
  loop.scheduler().start();
  ASSERT_TRUE(loop.wait_for(3));

  loop.scheduler().stop();
  const auto swept = loop.seen().size();
  // Six periods of 10 ms, in which a timer that was still armed would have swept again.
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(loop.seen().size(), swept);
}

}  // namespace
}  // namespace orvia::gateway::schedules
