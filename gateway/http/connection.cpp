/*
 * Carries one client connection through a loop of asynchronous steps: read a head, read its body,
 * apply a hold, run the handler on the work pool, write the answer, then read again or close. The
 * callbacks own a shared_ptr to the connection, so it lives while an operation is pending. The
 * steps share the buffer, parser, request and response as members without a lock, which holds only
 * while they follow one another. Failed reads and writes end in shut(), which may also come from
 * outside through close().
 */
#include "http/connection.h"

#include <spdlog/spdlog.h>

#include <boost/asio/post.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <type_traits>

namespace orvia::gateway::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using boost::beast::error_code;

namespace {

// Bounds the whole drain: the deadline is set once and not renewed per read, so a client that
// keeps sending is still cut off.
constexpr auto kLinger = std::chrono::seconds(2);

}  // namespace

template <class Stream>
StreamConnection<Stream>::StreamConnection(std::shared_ptr<ServerCore> core, Stream stream,
                                           std::string address, bool admitted)
    : core_(std::move(core)),
      stream_(std::move(stream)),
      address_(std::move(address)),
      admitted_(admitted),
      hold_timer_(stream_.get_executor()) {}

template <class Stream>
StreamConnection<Stream>::~StreamConnection() {
  // Reached when the last callback lets go of the connection, which can be well after shut() if a
  // handler is still running.
  core_->forget(this, address_, admitted_);
}

template <class Stream>
void StreamConnection<Stream>::start() {
  // Accepted on the accepting thread; from here on everything runs on the connection's strand.
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    // A plain stream has no handshake call, so this branch must be chosen at compile time.
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      self->begin();
    } else {
      // The handshake is bounded like a request head: a client that stalls in it is dropped.
      self->tcp().expires_after(self->core_->limits.head_timeout);
      self->stream_.async_handshake(asio::ssl::stream_base::server, [self](error_code ec) {
        if (ec) return self->shut();
        self->begin();
      });
    }
  });
}

template <class Stream>
void StreamConnection<Stream>::begin() {
  // Nothing has been read yet, so request_ has no method and refuse() skips the log.
  if (!admitted_) return refuse(503, "too many connections from this address");
  read_head();
}

template <class Stream>
void StreamConnection<Stream>::close() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] { self->shut(); });
}

template <class Stream>
void StreamConnection<Stream>::read_next() {
  // Bytes left over from the last read already belong to the next request; waiting on the socket
  // first could stall a client that has sent everything.
  if (buffer_.size() > 0) return read_head();
  // Between requests only the idle timeout runs; the head's deadline starts with its first byte.
  tcp().expires_after(core_->limits.idle_timeout);
  stream_.async_read_some(buffer_.prepare(4096),
                          [self = shared_from_this()](error_code ec, std::size_t read) {
                            if (ec) return self->shut();
                            self->buffer_.commit(read);
                            self->read_head();
                          });
}

template <class Stream>
void StreamConnection<Stream>::read_head() {
  request_ = Request{};
  // A parser serves a single message, so every request gets a new one.
  parser_.emplace();
  limit_head(*parser_, core_->limits);
  tcp().expires_after(core_->limits.head_timeout);
  bhttp::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](error_code ec, std::size_t) { self->on_head(ec); });
}

template <class Stream>
void StreamConnection<Stream>::on_head(error_code ec) {
  request_.remote_addr = address_;
  if (!ec) {
    head_request_ = parser_->get().method() == bhttp::verb::head;
    // Follows the HTTP version and the Connection header: 1.1 stays open unless told to close, 1.0
    // closes unless told to stay.
    keep_alive_ = parser_->get().keep_alive();
  }
  if (auto head = take_head(ec, buffer_, *parser_, core_->limits, request_); !head) {
    return turn_away(head.error());
  }

  // A request without a body is complete with its head, so there is nothing to wait for.
  if (parser_->is_done()) return on_body({});
  // The limit depends on the request, so it is set once the head is known, and before 100 Continue
  // invites a body that would be refused.
  if (auto body = limit_body(*parser_, core_->service.body_limit(request_)); !body) {
    return turn_away(body.error());
  }

  const auto read_body = [self = shared_from_this()] {
    self->tcp().expires_after(self->core_->limits.body_timeout);
    bhttp::async_read(self->stream_, self->buffer_, *self->parser_,
                      [self](error_code ec, std::size_t) { self->on_body(ec); });
  };
  if (!beast::iequals(parser_->get()[bhttp::field::expect], "100-continue")) return read_body();
  // The write only refers to the message, so the callback owns it until the write ends. The 11 is
  // HTTP/1.1.
  auto go_on = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, 11);
  bhttp::async_write(stream_, *go_on,
                     [self = shared_from_this(), go_on, read_body](error_code ec, std::size_t) {
                       if (ec) return self->shut();
                       read_body();
                     });
}

template <class Stream>
void StreamConnection<Stream>::on_body(error_code ec) {
  if (auto body = take_body(ec, *parser_, request_); !body) return turn_away(body.error());
  parser_.reset();
  // The body's deadline must not carry over into the hold and the handler; the answer's writes set
  // their own.
  tcp().expires_never();
  dispatch();
}

template <class Stream>
void StreamConnection<Stream>::dispatch() {
  // A hold can delay a request, refuse it, or both. The delay runs first; then status 0 goes on to
  // the handler and any other status is answered with the hold's error.
  const Hold hold = core_->service.hold ? core_->service.hold(request_) : Hold{};
  const auto proceed = [self = shared_from_this(), hold] {
    // The request was read in full, so the connection can stay open after this refusal.
    if (hold.status != 0) return self->refuse(hold.status, hold.error, false);
    self->handle();
  };
  if (hold.delay.count() <= 0) return proceed();
  hold_timer_.expires_after(hold.delay);
  hold_timer_.async_wait([proceed](error_code ec) {
    // When shut() cancels the timer the wait ends with an error, and the held request is dropped.
    if (!ec) proceed();
  });
}

template <class Stream>
void StreamConnection<Stream>::handle() {
  asio::post(core_->work, [self = shared_from_this()] {
    const auto& service = self->core_->service;
    try {
      service.handle(self->request_, self->response_);
    } catch (const std::exception& error) {
      spdlog::error("{} {} failed: {}", self->request_.method, self->request_.path, error.what());
      // Discards whatever the handler had filled in before it threw, so none of it mixes into the
      // 500.
      self->response_ = Response{};
      service.refuse(self->request_, self->response_, 500, "internal error");
    }
    service.log(self->request_, self->response_);
    // Started from here rather than posted back to the strand, which would cost one more
    // thread hand-over per request: nothing else runs on the connection meanwhile, except a
    // close, which the mutex keeps apart.
    std::scoped_lock lock(self->close_mutex_);
    // If the connection was closed while the handler worked, the answer is dropped here.
    if (!self->closed_) self->write_answer();
  });
}

template <class Stream>
void StreamConnection<Stream>::turn_away(const Refusal& refusal) {
  if (refusal.status == 0) return shut();
  refuse(refusal.status, refusal.message);
}

template <class Stream>
void StreamConnection<Stream>::refuse(int status, std::string_view message, bool close_after) {
  response_ = Response{};
  core_->service.refuse(request_, response_, status, message);
  // A refusal in mid-request can leave body bytes unread, and the next read would take them for a
  // request head.
  if (close_after) keep_alive_ = false;
  if (!request_.method.empty()) core_->service.log(request_, response_);
  write_answer();
}

template <class Stream>
void StreamConnection<Stream>::write_answer() {
  if (response_.stream) return write_stream_head();
  answer_.emplace(static_cast<bhttp::status>(response_.status), 11);
  for (const auto& [name, value] : response_.headers) answer_->insert(name, value);
  answer_->keep_alive(keep_alive_);
  if (head_request_) {
    // HEAD announces the length the body would have but sends none of it: for an 11-byte body,
    // Content-Length is 11 and no bytes follow.
    answer_->content_length(response_.body.size());
  } else {
    answer_->body() = std::move(response_.body);
    answer_->prepare_payload();
  }
  tcp().expires_after(core_->limits.body_timeout);
  bhttp::async_write(stream_, *answer_, [self = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return self->shut();
    self->finish_answer();
  });
}

template <class Stream>
void StreamConnection<Stream>::write_stream_head() {
  body_stream_ = std::move(response_.stream);
  stream_head_.emplace(static_cast<bhttp::status>(response_.status), 11);
  for (const auto& [name, value] : response_.headers) stream_head_->insert(name, value);
  stream_head_->keep_alive(keep_alive_);
  stream_head_->chunked(true);
  // Keeps a reference to stream_head_, so the head has to outlive it. Only the header is written
  // through it; the chunks are framed in write_piece().
  stream_serializer_.emplace(*stream_head_);
  tcp().expires_after(core_->limits.body_timeout);
  bhttp::async_write_header(stream_, *stream_serializer_,
                            [self = shared_from_this()](error_code ec, std::size_t) {
                              if (ec) return self->shut();
                              self->ask_stream();
                            });
}

template <class Stream>
void StreamConnection<Stream>::ask_stream() {
  if (!body_stream_) return;
  // One piece is requested at a time, and the next only after it is written, so a slow client
  // holds back the stream. Posting brings the piece to the strand from whatever thread delivers
  // it.
  body_stream_->next([self = shared_from_this()](BodyStream::Piece piece) {
    asio::post(self->stream_.get_executor(),
               [self, piece = std::move(piece)]() mutable { self->write_piece(std::move(piece)); });
  });
}

template <class Stream>
void StreamConnection<Stream>::write_piece(BodyStream::Piece piece) {
  // A piece posted before a close can arrive after it, when shut() has already released the
  // stream.
  if (!body_stream_) return;
  piece_data_ = std::move(piece.data);
  piece_after_ = piece.after;
  const auto after_piece = [self = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return self->shut();
    switch (self->piece_after_) {
      case BodyStream::After::more:
        return self->ask_stream();
      case BodyStream::After::cut:
        // Closing without the last chunk lets the client see that the body is incomplete.
        return self->shut();
      case BodyStream::After::end:
        self->tcp().expires_after(self->core_->limits.body_timeout);
        asio::async_write(self->stream_, bhttp::make_chunk_last(),
                          [self](error_code ec, std::size_t) {
                            if (ec) return self->shut();
                            // Released before the connection moves on, so a later shut() does not
                            // cancel a stream that has ended.
                            self->body_stream_.reset();
                            self->finish_answer();
                          });
    }
  };
  // A chunk of size 0 would end the body, so an empty piece skips the write and only its `after`
  // counts.
  if (piece_data_.empty()) return after_piece({}, 0);
  tcp().expires_after(core_->limits.body_timeout);
  asio::async_write(stream_, bhttp::make_chunk(asio::buffer(piece_data_)), after_piece);
}

template <class Stream>
void StreamConnection<Stream>::finish_answer() {
  answer_.reset();
  // The serializer goes before the head it refers to.
  stream_serializer_.reset();
  stream_head_.reset();
  response_ = Response{};
  if (!keep_alive_) return linger_close();
  read_next();
}

// Closing with unread input makes the kernel reset the connection, and a client still sending a
// refused body would lose the answer: stop sending, then read and drop what still comes.
template <class Stream>
void StreamConnection<Stream>::linger_close() {
  error_code ignored;
  tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  tcp().expires_after(kLinger);
  drain();
}

template <class Stream>
void StreamConnection<Stream>::drain() {
  // Dropping the previous bytes keeps the buffer from growing; the loop ends when the client
  // closes or the linger deadline passes.
  buffer_.clear();
  stream_.async_read_some(buffer_.prepare(64 * 1024),
                          [self = shared_from_this()](error_code ec, std::size_t) {
                            if (ec) return self->shut();
                            self->drain();
                          });
}

template <class Stream>
void StreamConnection<Stream>::shut() {
  // Can run more than once, for instance from close() and then from the read it interrupted; the
  // second pass finds no stream and ignores socket errors.
  std::scoped_lock lock(close_mutex_);
  closed_ = true;
  if (body_stream_) {
    body_stream_->cancel();
    body_stream_.reset();
  }
  hold_timer_.cancel();
  error_code ignored;
  tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  tcp().close();
}

// The member definitions are visible only in this file, so a further stream type needs its own
// line here to link.
template class StreamConnection<beast::tcp_stream>;
template class StreamConnection<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace orvia::gateway::http
