#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "agents/run_store.h"
#include "context.h"

namespace boost::asio {
class thread_pool;
}

namespace orvia::gateway::agents {

// Paces runs on timers (one step per interval, no thread held between steps) and wakes the
// long polls that wait on a run. A run's state lives in the store; this only knows what to step
// next and who waits.
class RunEngine {
 public:
  static constexpr std::chrono::milliseconds kStepInterval{200};

  // Picks up the runs a previous gateway left running.
  explicit RunEngine(Context& ctx);
  ~RunEngine();
  RunEngine(const RunEngine&) = delete;
  RunEngine& operator=(const RunEngine&) = delete;

  void shutdown();

  // Steps a running run until it pauses or ends.
  void start(const std::string& run_id);
  // The run's status may have changed: its waits are answered.
  void changed(const std::string& run_id);

  // Calls `done` once, on the engine's pool: when the run changes, or when `timeout` has passed.
  // Register it under the database lock that read the run as running, so no change slips
  // between that read and the wait.
  std::uint64_t wait(const std::string& run_id, std::chrono::milliseconds timeout,
                     std::function<void()> done);
  void cancel_wait(std::uint64_t ticket);

  // Reads settle what a paused run waited for, once it is decided in its thread. Callers hold
  // the database lock.
  void refresh(RunRow& run);

  Context& context() { return ctx_; }

 private:
  struct Wait;
  void step(const std::string& run_id);
  void fire(std::uint64_t ticket);

  Context& ctx_;
  std::atomic<bool> stopping_ = false;
  std::unique_ptr<boost::asio::thread_pool> pool_;
  std::mutex mutex_;
  std::uint64_t next_ticket_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Wait>> waits_;
  std::map<std::string, std::set<std::uint64_t>> waits_by_run_;
};

}  // namespace orvia::gateway::agents
