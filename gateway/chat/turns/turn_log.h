#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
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
  TurnLog(std::string turn_id, std::string thread_id);

  const std::string& turn_id() const { return turn_id_; }
  const std::string& thread_id() const { return thread_id_; }

  std::int64_t append(std::string payload);
  void end();
  // The events after `after`; when there are none yet and the turn goes on, waits up to `wait`.
  EventBatch read(std::int64_t after, std::chrono::milliseconds wait) const;

 private:
  const std::string turn_id_;
  const std::string thread_id_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> events_;  // event id N is events_[N - 1]
  bool ended_ = false;
};

}  // namespace orvia::gateway::chat
