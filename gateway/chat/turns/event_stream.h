#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "chat/turns/turn_log.h"
#include "http/message.h"

namespace orvia::gateway::chat {

class TurnEngine;

// How a turn's events are framed: the send path carries each chunk as the data itself, the
// follow path wraps it as {"payload": …} under "event: chunk".
enum class FrameStyle { direct, followed };

std::string event_frame(const TurnEvent& event, FrameStyle style);

// Where a stream's events come from. `read` answers at once; `notify_after` (absent for a turn
// that has ended, whose events are all known) calls back once there is news after an id and
// gives the ticket that cancels that.
struct EventSource {
  std::function<EventBatch(std::int64_t after)> read;
  std::function<std::uint64_t(std::int64_t after, TurnLog::Waiter)> notify_after;
  std::function<void(std::uint64_t ticket)> cancel;
};

struct StreamOptions {
  FrameStyle style = FrameStyle::direct;
  std::int64_t after = 0;
  std::chrono::milliseconds keep_alive{15000};
  std::optional<int> drop_after_events;  // test fault: cut the connection after this many events
};

// Answers with a server-sent-event stream of the source's events after `options.after`, ending
// with [DONE] once the source has ended; a keep-alive comment goes out when nothing else did.
// No thread waits for the events: the stream is written as the log grows.
void stream_events(http::Response& res, TurnEngine& engine, EventSource source,
                   StreamOptions options);

}  // namespace orvia::gateway::chat
