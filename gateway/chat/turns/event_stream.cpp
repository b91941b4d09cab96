/*
 * Turns a source of turn events into a chunked server-sent-event response. httplib calls the
 * provider repeatedly; each call asks the source for events after the last id sent, writes them as
 * frames in one go and decides whether the stream goes on. The position, count and time of the
 * last write live in a shared StreamState, since the provider runs after stream_events() has
 * returned.
 */
#include "chat/turns/event_stream.h"

#include <memory>

#include "chat/turns/turn_engine.h"

namespace orvia::gateway::chat {

namespace {

// How long one read waits for news; bounds how late a stopping gateway is noticed.
constexpr auto kPollSlice = std::chrono::milliseconds(100);

struct StreamState {
  EventSource source;
  StreamOptions options;
  std::int64_t after = 0;
  int sent = 0;
  std::chrono::steady_clock::time_point last_write = std::chrono::steady_clock::now();
};

}  // namespace

// The payload is inserted as it is, so it must be JSON text without line breaks.
std::string event_frame(const TurnEvent& event, FrameStyle style) {
  std::string frame = "id: " + std::to_string(event.id) + "\n";
  if (style == FrameStyle::followed) {
    frame += "event: chunk\ndata: {\"payload\":" + event.payload + "}\n\n";
  } else {
    frame += "data: " + event.payload + "\n\n";
  }
  return frame;
}

// `engine` is held by reference and must outlive the response.
void stream_events(httplib::Response& res, TurnEngine& engine, EventSource source,
                   StreamOptions options) {
  auto state = std::make_shared<StreamState>();
  state->after = options.after;
  state->source = std::move(source);
  state->options = options;
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Accel-Buffering", "no");
  res.set_chunked_content_provider("text/event-stream", [state, &engine](std::size_t,
                                                                         httplib::DataSink& sink) {
    // With a keep-alive of 20 ms the source waits 20 ms, not 100, so the comment isn't late.
    const auto wait = std::min(kPollSlice, state->options.keep_alive);
    const EventBatch batch = state->source(state->after, wait);
    std::string out;
    for (const auto& event : batch.events) {
      // With a limit of 2 and three events, two frames are written and the third event ends the
      // connection without [DONE].
      if (state->options.drop_after_events && state->sent >= *state->options.drop_after_events) {
        if (!out.empty()) sink.write(out.data(), out.size());
        return false;
      }
      out += event_frame(event, state->options.style);
      state->after = event.id;
      ++state->sent;
    }
    const auto now = std::chrono::steady_clock::now();
    if (batch.ended) {
      out += "data: [DONE]\n\n";
    } else if (out.empty() && now - state->last_write >= state->options.keep_alive) {
      out += ": keep-alive\n\n";
    }
    if (!out.empty()) {
      if (!sink.write(out.data(), out.size())) return false;
      state->last_write = now;
    }
    if (batch.ended) {
      sink.done();
      return true;
    }
    // False ends the stream without [DONE], which sets a stopping gateway apart from a finished
    // turn.
    return !engine.stopping();
  });
}

}  // namespace orvia::gateway::chat
