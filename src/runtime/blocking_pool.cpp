#include "runtime/blocking_pool.hpp"

#include <utility>

namespace orvia::runtime {

BlockingPool::BlockingPool(std::size_t max_threads)
    : max_threads_(max_threads == 0 ? 1 : max_threads) {}

BlockingPool::~BlockingPool() { stop(); }

void BlockingPool::submit(Job job) {
  std::lock_guard lock(mutex_);
  if (stopped_) {
    return;
  }
  queue_.push_back(std::move(job));
  // An idle thread that was already woken still counts as idle until it takes its job, so compare
  // against the queue length rather than "is anyone idle".
  if (queue_.size() > idle_threads_ && threads_.size() < max_threads_) {
    threads_.emplace_back([this](std::stop_token stop) { work(stop); });
  } else {
    job_ready_.notify_one();
  }
}

void BlockingPool::stop() {
  std::deque<Job> dropped;
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      return;
    }
    stopped_ = true;
    dropped = std::move(queue_);
    threads = std::move(threads_);
  }
  // Destroying a jthread requests stop and joins; dropped jobs are destroyed outside the lock
  // because their captured state may post elsewhere while being torn down.
  threads.clear();
  dropped.clear();
}

void BlockingPool::work(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_threads_;
    const bool has_job = job_ready_.wait(lock, stop, [this] { return !queue_.empty(); });
    --idle_threads_;
    if (!has_job) {
      return;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job(stop);
    job = nullptr;
    lock.lock();
  }
}

}  // namespace orvia::runtime
