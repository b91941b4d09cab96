#include "chat/turns/event_stream.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>

#include "chat/turns/turn_engine.h"

namespace orvia::gateway::chat {

namespace asio = boost::asio;

namespace {

using Piece = http::BodyStream::Piece;
using After = http::BodyStream::After;

// Everything it does runs on its own strand: the log's waiters, the keep-alive timer and the
// connection's calls come from different threads.
class EventStream : public http::BodyStream, public std::enable_shared_from_this<EventStream> {
 public:
  EventStream(TurnEngine& engine, EventSource source, StreamOptions options)
      : engine_(engine),
        source_(std::move(source)),
        options_(options),
        after_(options.after),
        strand_(asio::make_strand(engine.pool())),
        keep_alive_(strand_) {}

  void next(Deliver deliver) override {
    asio::post(strand_, [self = shared_from_this(), deliver = std::move(deliver)]() mutable {
      self->deliver_ = std::move(deliver);
      self->poll();
    });
  }

  void cancel() override {
    asio::post(strand_, [self = shared_from_this()] {
      self->deliver_ = nullptr;
      self->stop_waiting();
    });
  }

 private:
  void poll() {
    if (!deliver_) return;
    if (auto piece = take_piece()) return hand(std::move(*piece));
    stop_waiting();
    ticket_ = source_.notify_after(after_, [weak = weak_from_this(), strand = strand_] {
      asio::post(strand, [weak] {
        if (const auto self = weak.lock()) self->poll();
      });
    });
    keep_alive_.expires_at(last_write_ + options_.keep_alive);
    keep_alive_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
      const auto self = weak.lock();
      if (ec || !self || !self->deliver_) return;
      self->hand({": keep-alive\n\n", After::more});
    });
  }

  void stop_waiting() {
    keep_alive_.cancel();
    if (ticket_ != 0 && source_.cancel) source_.cancel(ticket_);
    ticket_ = 0;
  }

  void hand(Piece piece) {
    stop_waiting();
    if (!piece.data.empty()) last_write_ = std::chrono::steady_clock::now();
    auto deliver = std::move(deliver_);
    deliver_ = nullptr;
    deliver(std::move(piece));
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
      return piece;
    }
    if (engine_.stopping()) piece.after = After::cut;
    if (piece.data.empty() && piece.after == After::more) return std::nullopt;
    return piece;
  }

  TurnEngine& engine_;
  EventSource source_;
  const StreamOptions options_;
  std::int64_t after_ = 0;
  int sent_ = 0;
  asio::strand<asio::thread_pool::executor_type> strand_;
  asio::steady_timer keep_alive_;
  Deliver deliver_;
  std::uint64_t ticket_ = 0;
  std::chrono::steady_clock::time_point last_write_ = std::chrono::steady_clock::now();
};

}  // namespace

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
