#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clock.h"
#include "schedules/next_run.h"

namespace boost::asio {
class io_context;
class thread_pool;
}  // namespace boost::asio

namespace orvia::gateway::schedules {

// The gateway's one scheduler loop. A timer on the I/O context wakes it every `period`, or at once
// through wake() (when test control moves the clock); each wake runs a sweep on the work pool, off
// the I/O thread, calling every job with the gateway clock's time. Jobs check what is due and start
// it; they are registered before start() (automation schedules now, agent schedules and watches
// beside them). At most one sweep runs at a time; a wake during a sweep runs one more after it.
// Destroy it only once the I/O context has stopped running (its timer's handlers hold it).
class Scheduler {
 public:
  using Job = std::function<void(TimePoint now)>;

  Scheduler(boost::asio::io_context& io, boost::asio::thread_pool& work, Clock clock,
            std::chrono::milliseconds period);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void add(std::string name, Job job);
  void start();
  void wake();
  // No sweep starts after this returns; a running one is waited for.
  void stop();

 private:
  struct Timer;
  void arm();
  void request_sweep();
  void sweep();

  boost::asio::io_context& io_;
  boost::asio::thread_pool& work_;
  Clock clock_;
  std::chrono::milliseconds period_;
  std::unique_ptr<Timer> timer_;
  std::vector<std::pair<std::string, Job>> jobs_;

  std::mutex mutex_;
  std::condition_variable idle_;
  bool stopping_ = false;
  bool sweeping_ = false;
  bool again_ = false;
};

}  // namespace orvia::gateway::schedules
