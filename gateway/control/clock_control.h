#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace orvia::gateway::control {

// How far test control has moved the gateway's clock past the configured one. It only moves
// forward, so expiries and schedules only ever see time pass; whoever must look again at once when
// it moves (the scheduler) listens.
class ClockControl {
 public:
  std::chrono::seconds offset() const { return std::chrono::seconds(seconds_.load()); }
  void advance(std::chrono::seconds by) {
    seconds_.fetch_add(by.count());
    if (listener_) listener_();
  }
  // Set once at start, before any request is served.
  void on_advance(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  std::atomic<std::int64_t> seconds_{0};
  std::function<void()> listener_;
};

}  // namespace orvia::gateway::control
