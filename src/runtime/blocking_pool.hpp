#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace orvia::runtime {

// Threads for jobs that block (sockets, sleeps). Threads start on demand, up to a cap, so one
// long job never delays the next; a thread stays for reuse until the pool stops.
class BlockingPool {
 public:
  // A job receives a token that is triggered when the pool stops; long jobs should watch it.
  using Job = std::move_only_function<void(std::stop_token)>;

  explicit BlockingPool(std::size_t max_threads);
  ~BlockingPool();

  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues the job; after stop() the job is dropped unrun.
  void submit(Job job);

  // Drops queued jobs, asks running ones to stop and joins every thread. Idempotent; must not be
  // called from a job.
  void stop();

 private:
  void work(std::stop_token stop);

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable_any job_ready_;
  std::deque<Job> queue_;
  std::vector<std::jthread> threads_;
  std::size_t idle_threads_ = 0;
  bool stopped_ = false;
};

}  // namespace orvia::runtime
