/*
 * Runs the registered jobs on the work pool each time a timer wait ends, by expiry or by
 * cancellation. The timer's handler on the I/O thread asks for a sweep and arms the timer again;
 * sweep() calls the jobs on the pool. The two sides share stopping_, sweeping_ and again_ under
 * mutex_. jobs_ is read without that lock, so add() must come before start().
 */
#include "schedules/scheduler.h"

#include <spdlog/spdlog.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <exception>

namespace orvia::gateway::schedules {

namespace asio = boost::asio;

struct Scheduler::Timer {
  explicit Timer(asio::io_context& io) : timer(io) {}
  asio::steady_timer timer;
};

Scheduler::Scheduler(asio::io_context& io, asio::thread_pool& work, Clock clock,
                     std::chrono::milliseconds period)
    : io_(io),
      work_(work),
      clock_(std::move(clock)),
      period_(period),
      timer_(std::make_unique<Timer>(io)) {}

Scheduler::~Scheduler() { stop(); }

void Scheduler::add(std::string name, Job job) {
  jobs_.emplace_back(std::move(name), std::move(job));
}

void Scheduler::start() {
  asio::post(io_, [this] { arm(); });
}

void Scheduler::wake() {
  // Cancelling completes the wait with an error code, which the handler ignores, so this leads to
  // a sweep just as expiry does.
  asio::post(io_, [this] { timer_->timer.cancel(); });
}

// Runs on the I/O thread only, so the timer is never touched from two threads.
void Scheduler::arm() {
  timer_->timer.expires_after(period_);
  timer_->timer.async_wait([this](const boost::system::error_code&) {
    {
      std::lock_guard lock(mutex_);
      // Returning before arm() ends the chain of waits.
      if (stopping_) return;
    }
    request_sweep();
    arm();
  });
}

void Scheduler::request_sweep() {
  std::lock_guard lock(mutex_);
  if (sweeping_) {
    again_ = true;
    return;
  }
  sweeping_ = true;
  asio::post(work_, [this] { sweep(); });
}

void Scheduler::sweep() {
  std::unique_lock lock(mutex_);
  do {
    // Cleared before the jobs run, so a request made during them is still seen at the end of the
    // loop.
    again_ = false;
    // Jobs run unlocked, so the I/O thread can note a request instead of waiting for them.
    lock.unlock();
    const auto now = clock_();
    for (const auto& [name, job] : jobs_) {
      // One failing job must not stop the others, nor the loop.
      try {
        job(now);
      } catch (const std::exception& error) {
        spdlog::error("scheduled job '{}' failed: {}", name, error.what());
      }
    }
    lock.lock();
  } while (again_ && !stopping_);
  sweeping_ = false;
  idle_.notify_all();
}

void Scheduler::stop() {
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  stopping_ = true;
  asio::post(io_, [this] { timer_->timer.cancel(); });
  // A job must not call stop(), as it would wait here for its own sweep to end.
  idle_.wait(lock, [this] { return !sweeping_; });
}

}  // namespace orvia::gateway::schedules
