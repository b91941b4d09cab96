#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "chat/threads/thread_store.h"
#include "chat/turns/event_writer.h"
#include "chat/turns/turn_log.h"
#include "context.h"

namespace boost::asio {
class thread_pool;
}

namespace orvia::gateway::chat {

using Json = nlohmann::ordered_json;

struct EngineSettings {
  double token_rate = 200;  // chunks per second
  std::chrono::milliseconds keep_alive{15000};
};

struct Refusal {
  int status;
  Json body;
};

// Runs turns on a small pool, each paced by a timer rather than a sleeping thread, and owns which
// thread is busy with which turn. A thread runs at most one turn at a time; its claim goes through
// starting → running → settling (the turn's last event is out, its end is being saved) → free. A
// turn's message is stored and its claim released under one database lock, so a thread read sees
// either the live turn or its stored message, never both.
class TurnEngine {
 public:
  // Ends, as interrupted, every turn a previous run of the gateway left running.
  TurnEngine(Context& ctx, EngineSettings settings);
  ~TurnEngine();
  TurnEngine(const TurnEngine&) = delete;
  TurnEngine& operator=(const TurnEngine&) = delete;

  // Interrupts the running turns and waits until they have saved their end.
  void shutdown();
  bool stopping() const { return stopping_; }
  const EngineSettings& settings() const { return settings_; }
  // Where turns and their streams' timers run (and their SQLite work, off the I/O threads).
  boost::asio::thread_pool& pool() { return *pool_; }

  using Started = std::expected<std::shared_ptr<TurnLog>, Refusal>;
  // Settles the calls the thread's last assistant message left open, then starts the turn.
  Started start_user_turn(const ThreadRow& thread, Json user_message, std::string scenario,
                          std::string model);
  Started start_continuation(const ThreadRow& thread);

  // Stops a running turn and waits until its end is saved and its thread is free; the turn's
  // final status. Callers have checked that the turn exists and is theirs.
  std::expected<std::string, Refusal> stop_turn(const std::string& turn_id);

  // The turn that holds the thread, when one does.
  std::optional<std::string> live_turn(const std::string& thread_id);
  // The live log of a turn that is still running or settling.
  std::shared_ptr<TurnLog> find_log(const std::string& turn_id);

 private:
  enum class Phase { starting, running, settling };
  struct Claim {
    std::string turn_id;
    Phase phase;
  };
  struct TurnRun;
  class Runner;

  std::expected<std::shared_ptr<TurnLog>, Refusal> reserve(const std::string& thread_id);
  void set_phase(const std::string& thread_id, Phase phase);
  void release(const std::string& thread_id, const std::string& turn_id);
  void launch(std::unique_ptr<TurnRun> run);
  void recover_interrupted_turns();
  bool halted(const std::string& turn_id);
  bool stop_requested(const std::string& turn_id);
  // Wakes the turn's pacing wait so that it notices a stop at once.
  void wake(const std::string& turn_id);

  Context& ctx_;
  const EngineSettings settings_;
  EventWriter writer_;
  std::atomic<bool> stopping_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Claim> claims_;                   // by thread id
  std::map<std::string, std::shared_ptr<TurnLog>> logs_;  // by turn id
  std::set<std::string> stop_requests_;                   // turn ids
  std::map<std::string, std::function<void()>> wakers_;   // by turn id, while it runs
  int running_turns_ = 0;
  std::unique_ptr<boost::asio::thread_pool> pool_;
  std::unique_ptr<boost::asio::thread_pool> store_pool_;
};

}  // namespace orvia::gateway::chat
