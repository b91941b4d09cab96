/*
 * Numbers a turn's events from 1 in arrival order and keeps them in memory, while append and end
 * wake the waiting readers. A reader that calls read and then notify_after with the last id it got
 * misses nothing, since an event landing between the two calls fires the waiter at once.
 */
#include "chat/turns/turn_log.h"

#include <algorithm>

namespace orvia::gateway::chat {

TurnLog::TurnLog(std::string turn_id, std::string thread_id)
    : turn_id_(std::move(turn_id)), thread_id_(std::move(thread_id)) {}

bool TurnLog::has_news(std::int64_t after) const {
  return ended_ || static_cast<std::int64_t>(events_.size()) > after;
}

// Waiters run outside the lock: they may read the log again.
void TurnLog::wake_all(std::unique_lock<std::mutex>& lock) {
  auto waiters = std::move(waiters_);
  waiters_.clear();
  lock.unlock();
  for (auto& [ticket, waiter] : waiters) waiter();
}

std::int64_t TurnLog::append(std::string payload) {
  std::unique_lock lock(mutex_);
  events_.push_back(std::move(payload));
  const auto id = static_cast<std::int64_t>(events_.size());
  wake_all(lock);
  return id;
}

void TurnLog::end() {
  std::unique_lock lock(mutex_);
  ended_ = true;
  wake_all(lock);
}

EventBatch TurnLog::read(std::int64_t after) const {
  std::scoped_lock lock(mutex_);
  EventBatch batch;
  batch.ended = ended_;
  // With after = 2 and four events this copies ids 3 and 4; a negative after counts as 0.
  for (auto id = std::max<std::int64_t>(after, 0) + 1;
       id <= static_cast<std::int64_t>(events_.size()); ++id) {
    batch.events.push_back({id, events_[static_cast<std::size_t>(id - 1)]});
  }
  return batch;
}

std::uint64_t TurnLog::notify_after(std::int64_t after, Waiter waiter) {
  std::unique_lock lock(mutex_);
  if (has_news(after)) {
    lock.unlock();
    waiter();
    // Tickets start at 1, so cancelling 0 removes nothing.
    return 0;
  }
  const auto ticket = next_ticket_++;
  waiters_.emplace(ticket, std::move(waiter));
  return ticket;
}

void TurnLog::cancel(std::uint64_t ticket) {
  std::scoped_lock lock(mutex_);
  waiters_.erase(ticket);
}

}  // namespace orvia::gateway::chat
