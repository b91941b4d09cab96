#include "chat/turns/event_stream.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <mutex>

#include "chat/turns/turn_engine.h"

namespace orvia::gateway::chat {

namespace asio = boost::asio;

namespace {

using Piece = http::BodyStream::Piece;
using After = http::BodyStream::After;

// The connection asks for a piece; it is handed over at once when the log has news, else by
// whichever comes first of the log's waiter (on the appending thread) and the keep-alive timer.
// One mutex orders the three; no piece costs more than the hand-over to the connection.
class EventStream : public http::BodyStream, public std::enable_shared_from_this<EventStream> {
 public:
  EventStream(TurnEngine& engine, EventSource source, StreamOptions options)
      : engine_(engine),
        source_(std::move(source)),
        options_(options),
        after_(options.after),
        keep_alive_(engine.pool()) {}

  void next(Deliver deliver) override {
    std::unique_lock lock(mutex_);
    if (auto piece = take_piece()) {
      lock.unlock();
      return deliver(std::move(*piece));
    }
    deliver_ = std::move(deliver);
    if (!timer_armed_) arm_keep_alive();
    const auto generation = ++generation_;
    const auto after = after_;
    lock.unlock();
    // Outside the lock: the waiter runs at once when news came in the meantime.
    const auto ticket = source_.notify_after(after, [weak = weak_from_this(), generation] {
      if (const auto self = weak.lock()) self->on_news(generation);
    });
    lock.lock();
    if (generation == generation_ && deliver_) ticket_ = ticket;
  }

  void cancel() override {
    std::scoped_lock lock(mutex_);
    deliver_ = nullptr;
    cancelled_ = true;
    keep_alive_.cancel();
    drop_waiter();
  }

 private:
  void on_news(std::uint64_t generation) {
    std::unique_lock lock(mutex_);
    if (generation != generation_ || !deliver_) return;
    ticket_ = 0;
    auto piece = take_piece();
    if (!piece) return;
    auto deliver = std::exchange(deliver_, nullptr);
    lock.unlock();
    deliver(std::move(*piece));
  }

  // One timer for the stream's life, re-armed from its own expiry rather than for every piece.
  void arm_keep_alive() {
    timer_armed_ = true;
    keep_alive_.expires_at(last_write_ + options_.keep_alive);
    keep_alive_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
      if (const auto self = weak.lock(); self && !ec) self->on_keep_alive();
    });
  }

  void on_keep_alive() {
    std::unique_lock lock(mutex_);
    timer_armed_ = false;
    if (cancelled_) return;
    if (!deliver_ || std::chrono::steady_clock::now() < last_write_ + options_.keep_alive) {
      return arm_keep_alive();
    }
    drop_waiter();
    ++generation_;
    last_write_ = std::chrono::steady_clock::now();
    arm_keep_alive();
    auto deliver = std::exchange(deliver_, nullptr);
    lock.unlock();
    deliver({": keep-alive\n\n", After::more});
  }

  void drop_waiter() {
    if (ticket_ != 0 && source_.cancel) source_.cancel(ticket_);
    ticket_ = 0;
  }

  // The next piece to write, or nothing while the turn goes on without news.
  std::optional<Piece> take_piece() {
    const EventBatch batch = source_.read(after_);
    Piece piece;
    for (const auto& event : batch.events) {
      if (options_.drop_after_events && sent_ >= *options_.drop_after_events) {
        piece.after = After::cut;
        return piece;
      }
      piece.data += event_frame(event, options_.style);
      after_ = event.id;
      ++sent_;
    }
    if (batch.ended) {
      piece.data += "data: [DONE]\n\n";
      piece.after = After::end;
    } else if (engine_.stopping()) {
      piece.after = After::cut;
    } else if (piece.data.empty()) {
      return std::nullopt;
    }
    last_write_ = std::chrono::steady_clock::now();
    return piece;
  }

  TurnEngine& engine_;
  const EventSource source_;
  const StreamOptions options_;
  std::mutex mutex_;
  std::int64_t after_ = 0;
  int sent_ = 0;
  asio::steady_timer keep_alive_;
  bool timer_armed_ = false;
  bool cancelled_ = false;
  Deliver deliver_;
  std::uint64_t ticket_ = 0;
  std::uint64_t generation_ = 0;  // which request for a piece a waiter answers
  std::chrono::steady_clock::time_point last_write_ = std::chrono::steady_clock::now();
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

void stream_events(http::Response& res, TurnEngine& engine, EventSource source,
                   StreamOptions options) {
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Accel-Buffering", "no");
  res.set_stream(std::make_shared<EventStream>(engine, std::move(source), options),
                 "text/event-stream");
}

}  // namespace orvia::gateway::chat
