/*
 * Queues turn events in memory and lets one background thread write them in batches. The thread
 * wakes every 50 ms, or sooner for a flush or stop, swaps the queue out under the mutex and writes
 * it with the mutex released, so adding never waits for the database.
 */
#include "chat/turns/event_writer.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "chat/turns/turn_store.h"

namespace orvia::gateway::chat {

namespace {
constexpr auto kBatchInterval = std::chrono::milliseconds(50);
}

EventWriter::EventWriter(store::Database& db)
    : db_(db), thread_([this](std::stop_token stop) { run(stop); }) {}

EventWriter::~EventWriter() {
  thread_.request_stop();
  thread_.join();
}

void EventWriter::add(const std::string& turn_id, std::int64_t seq, std::string payload) {
  std::scoped_lock lock(mutex_);
  pending_.push_back({turn_id, seq, std::move(payload)});
}

void EventWriter::flush() {
  std::unique_lock lock(mutex_);
  // The queue becomes the batch after `added_batches_`; a batch already being written has a lower
  // number and can't satisfy this wait.
  const std::uint64_t target = added_batches_ + 1;
  flush_requested_ = true;
  wake_.notify_all();
  written_.wait(lock, [&] { return written_batches_ >= target; });
}

void EventWriter::run(std::stop_token stop) {
  while (true) {
    std::vector<Row> rows;
    std::uint64_t batch = 0;
    bool stopping = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, stop, kBatchInterval, [&] { return flush_requested_; });
      // Read before the swap, so the last round still writes what was queued.
      stopping = stop.stop_requested();
      flush_requested_ = false;
      rows.swap(pending_);
      batch = ++added_batches_;
    }
    write(rows);
    {
      std::scoped_lock lock(mutex_);
      // Advances even when the write failed; otherwise a flush would wait forever.
      written_batches_ = batch;
    }
    written_.notify_all();
    if (stopping) return;
  }
}

void EventWriter::write(std::vector<Row>& rows) {
  if (rows.empty()) return;
  auto guard = db_.lock();
  try {
    store::in_transaction(db_, [&] {
      for (const auto& row : rows) {
        try {
          insert_event(db_, row.turn_id, row.seq, row.payload);
        } catch (const store::StoreError& error) {
          // The turn's thread was deleted meanwhile (a test reset): its events go with it.
          spdlog::warn("turn event not written: {}", error.what());
        }
      }
    });
  } catch (const store::StoreError& error) {
    spdlog::error("turn events not written: {}", error.what());
  }
}

}  // namespace orvia::gateway::chat
