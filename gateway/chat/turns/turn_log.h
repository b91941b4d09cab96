#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvia::gateway::chat {

struct TurnEvent {
  std::int64_t id = 0;
  std::string payload;  // the chunk as JSON text
};

struct EventBatch {
  std::vector<TurnEvent> events;
  bool ended = false;  // true when `events` reaches the turn's last event
};

// The live, in-memory event log of one turn: the engine appends, any number of streams read.
class TurnLog {
 public:
  using Waiter = std::function<void()>;

  TurnLog(std::string turn_id, std::string thread_id);

  const std::string& turn_id() const { return turn_id_; }
  const std::string& thread_id() const { return thread_id_; }

  std::int64_t append(std::string payload);
  void end();
  // The events after `after`, without waiting.
  EventBatch read(std::int64_t after) const;
  // Calls `waiter` once, from the appending thread, as soon as there is an event after `after`
  // or the turn has ended (at once when that is already so). The ticket cancels it.
  std::uint64_t notify_after(std::int64_t after, Waiter waiter);
  void cancel(std::uint64_t ticket);

 private:
  bool has_news(std::int64_t after) const;
  void wake_all(std::unique_lock<std::mutex>& lock);

  const std::string turn_id_;
  const std::string thread_id_;
  mutable std::mutex mutex_;
  std::vector<std::string> events_;  // event id N is events_[N - 1]
  bool ended_ = false;
  std::map<std::uint64_t, Waiter> waiters_;
  std::uint64_t next_ticket_ = 1;
};

}  // namespace orvia::gateway::chat
