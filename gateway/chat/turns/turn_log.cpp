/*
 * Keeps one turn's events in memory under a mutex and wakes blocked readers when an event arrives
 * or the turn ends.
 */
#include "chat/turns/turn_log.h"

namespace orvia::gateway::chat {

TurnLog::TurnLog(std::string turn_id, std::string thread_id)
    : turn_id_(std::move(turn_id)), thread_id_(std::move(thread_id)) {}

std::int64_t TurnLog::append(std::string payload) {
  std::int64_t id = 0;
  {
    std::scoped_lock lock(mutex_);
    events_.push_back(std::move(payload));
    id = static_cast<std::int64_t>(events_.size());
  }
  changed_.notify_all();
  return id;
}

void TurnLog::end() {
  {
    std::scoped_lock lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

EventBatch TurnLog::read(std::int64_t after, std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  const auto has_news = [&] { return ended_ || static_cast<std::int64_t>(events_.size()) > after; };
  if (!has_news()) changed_.wait_for(lock, wait, has_news);
  EventBatch batch;
  batch.ended = ended_;
  // Ids start at 1: with five events, after = 2 returns ids 3 to 5, and a negative after returns
  // the whole log. A wait that times out gives an empty batch with ended still false.
  for (auto id = std::max<std::int64_t>(after, 0) + 1;
       id <= static_cast<std::int64_t>(events_.size()); ++id) {
    batch.events.push_back({id, events_[static_cast<std::size_t>(id - 1)]});
  }
  return batch;
}

}  // namespace orvia::gateway::chat
