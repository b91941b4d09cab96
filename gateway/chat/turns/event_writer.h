#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/database.h"

namespace orvia::gateway::chat {

// Writes turn events to SQLite in batches from one thread, so that many streaming turns cost a
// few transactions a second instead of one per token.
class EventWriter {
 public:
  explicit EventWriter(store::Database& db);
  ~EventWriter();
  EventWriter(const EventWriter&) = delete;
  EventWriter& operator=(const EventWriter&) = delete;

  void add(const std::string& turn_id, std::int64_t seq, std::string payload);
  // Returns once every event added before the call is in the database (or was refused by it).
  void flush();

 private:
  struct Row {
    std::string turn_id;
    std::int64_t seq;
    std::string payload;
  };
  void run(std::stop_token stop);
  void write(std::vector<Row>& rows);

  store::Database& db_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable written_;
  std::vector<Row> pending_;
  std::uint64_t added_batches_ = 0;  // batch number of `pending_`
  std::uint64_t written_batches_ = 0;
  bool flush_requested_ = false;
  std::jthread thread_;
};

}  // namespace orvia::gateway::chat
