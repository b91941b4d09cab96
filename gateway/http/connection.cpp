#include "http/connection.h"

#include <spdlog/spdlog.h>

#include <boost/asio/post.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "http/request_target.h"

namespace orvia::gateway::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using boost::beast::error_code;

namespace {

// A peer that went away or a deadline that passed: nothing can be answered.
bool is_disconnect(const error_code& ec) {
  return ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
         ec == asio::error::eof || ec == asio::error::connection_reset ||
         ec == asio::error::operation_aborted || ec == asio::error::broken_pipe ||
         ec == bhttp::error::partial_message;
}

// A head over the size limit is a 414 when its request line alone is what did not fit.
bool request_line_too_long(const beast::flat_buffer& buffer, std::size_t max_target) {
  const auto data = buffer.cdata();
  const std::string_view head(static_cast<const char*>(data.data()), data.size());
  const auto line_end = head.find("\r\n");
  return line_end == std::string_view::npos ? head.size() > max_target : line_end > max_target;
}

constexpr auto kLinger = std::chrono::seconds(2);

bool is_form(const Request& request) {
  return request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
}

}  // namespace

Connection::Connection(std::shared_ptr<ServerCore> core, asio::ip::tcp::socket socket,
                       std::string address, bool admitted)
    : core_(std::move(core)),
      stream_(std::move(socket)),
      address_(std::move(address)),
      admitted_(admitted),
      hold_timer_(stream_.get_executor()) {}

Connection::~Connection() { core_->forget(this, address_, admitted_); }

void Connection::start() {
  // Accepted on the accepting thread; from here on everything runs on the connection's strand.
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    if (!self->admitted_) return self->refuse(503, "too many connections from this address");
    self->read_head();
  });
}

void Connection::close() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] { self->shut(); });
}

void Connection::read_next() {
  if (buffer_.size() > 0) return read_head();
  // Between requests only the idle timeout runs; the head's deadline starts with its first byte.
  stream_.expires_after(core_->limits.idle_timeout);
  stream_.async_read_some(buffer_.prepare(4096),
                          [self = shared_from_this()](error_code ec, std::size_t read) {
                            if (ec) return self->shut();
                            self->buffer_.commit(read);
                            self->read_head();
                          });
}

void Connection::read_head() {
  request_ = Request{};
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(core_->limits.max_header_bytes));
  // The route's own limit is set once the head names the route.
  parser_->body_limit(boost::none);
  stream_.expires_after(core_->limits.head_timeout);
  bhttp::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](error_code ec, std::size_t) { self->on_head(ec); });
}

void Connection::on_head(error_code ec) {
  if (ec == bhttp::error::header_limit) {
    return request_line_too_long(buffer_, core_->limits.max_target_bytes)
               ? refuse(414, "request URI too long")
               : refuse(431, "request header fields too large");
  }
  if (is_disconnect(ec)) return shut();
  if (ec) return refuse(400, "malformed request");

  const auto& head = parser_->get();
  request_.method = std::string(head.method_string());
  request_.target = std::string(head.target());
  request_.remote_addr = address_;
  head_request_ = head.method() == bhttp::verb::head;
  keep_alive_ = head.keep_alive();
  if (request_.target.size() > core_->limits.max_target_bytes) {
    return refuse(414, "request URI too long");
  }
  if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) >
      core_->limits.max_header_count) {
    return refuse(431, "too many request header fields");
  }
  auto target = parse_target(request_.target);
  if (!target) return refuse(400, target.error());
  request_.path = std::move(target->path);
  request_.params = std::move(target->params);
  for (const auto& field : head) {
    request_.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  }

  if (parser_->is_done()) return on_body({});
  const std::size_t limit = core_->service.body_limit(request_);
  if (const auto length = parser_->content_length(); length && *length > limit) {
    return refuse(413, "request body too large");
  }
  parser_->body_limit(limit);

  const auto read_body = [self = shared_from_this()] {
    self->stream_.expires_after(self->core_->limits.body_timeout);
    bhttp::async_read(self->stream_, self->buffer_, *self->parser_,
                      [self](error_code ec, std::size_t) { self->on_body(ec); });
  };
  if (!beast::iequals(head[bhttp::field::expect], "100-continue")) return read_body();
  auto go_on = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, 11);
  bhttp::async_write(stream_, *go_on,
                     [self = shared_from_this(), go_on, read_body](error_code ec, std::size_t) {
                       if (ec) return self->shut();
                       read_body();
                     });
}

void Connection::on_body(error_code ec) {
  // Counted as it arrives, whatever the transfer encoding: nothing over the limit is kept.
  if (ec == bhttp::error::body_limit) return refuse(413, "request body too large");
  if (is_disconnect(ec)) return shut();
  if (ec) return refuse(400, "malformed request body");
  request_.body = std::move(parser_->get().body());
  parser_.reset();
  if (is_form(request_)) {
    if (auto form = parse_form(request_.body)) request_.params.merge(*form);
  }
  stream_.expires_never();
  dispatch();
}

void Connection::dispatch() {
  const Hold hold = core_->service.hold ? core_->service.hold(request_) : Hold{};
  const auto proceed = [self = shared_from_this(), hold] {
    if (hold.status != 0) return self->refuse(hold.status, hold.error, false);
    self->handle();
  };
  if (hold.delay.count() <= 0) return proceed();
  hold_timer_.expires_after(hold.delay);
  hold_timer_.async_wait([proceed](error_code ec) {
    if (!ec) proceed();
  });
}

void Connection::handle() {
  asio::post(core_->work, [self = shared_from_this()] {
    const auto& service = self->core_->service;
    try {
      service.handle(self->request_, self->response_);
    } catch (const std::exception& error) {
      spdlog::error("{} {} failed: {}", self->request_.method, self->request_.path, error.what());
      self->response_ = Response{};
      service.refuse(self->request_, self->response_, 500, "internal error");
    }
    service.log(self->request_, self->response_);
    // Started from here rather than posted back to the strand, which would cost one more
    // thread hand-over per request: nothing else runs on the connection meanwhile, except a
    // close, which the mutex keeps apart.
    std::scoped_lock lock(self->close_mutex_);
    if (!self->closed_) self->write_answer();
  });
}

void Connection::refuse(int status, std::string_view message, bool close_after) {
  response_ = Response{};
  core_->service.refuse(request_, response_, status, message);
  if (close_after) keep_alive_ = false;
  if (!request_.method.empty()) core_->service.log(request_, response_);
  write_answer();
}

void Connection::write_answer() {
  if (response_.stream) return write_stream_head();
  answer_.emplace(static_cast<bhttp::status>(response_.status), 11);
  for (const auto& [name, value] : response_.headers) answer_->insert(name, value);
  answer_->keep_alive(keep_alive_);
  if (head_request_) {
    answer_->content_length(response_.body.size());
  } else {
    answer_->body() = std::move(response_.body);
    answer_->prepare_payload();
  }
  stream_.expires_after(core_->limits.body_timeout);
  bhttp::async_write(stream_, *answer_, [self = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return self->shut();
    self->finish_answer();
  });
}

void Connection::write_stream_head() {
  body_stream_ = std::move(response_.stream);
  stream_head_.emplace(static_cast<bhttp::status>(response_.status), 11);
  for (const auto& [name, value] : response_.headers) stream_head_->insert(name, value);
  stream_head_->keep_alive(keep_alive_);
  stream_head_->chunked(true);
  stream_serializer_.emplace(*stream_head_);
  stream_.expires_after(core_->limits.body_timeout);
  bhttp::async_write_header(stream_, *stream_serializer_,
                            [self = shared_from_this()](error_code ec, std::size_t) {
                              if (ec) return self->shut();
                              self->ask_stream();
                            });
}

void Connection::ask_stream() {
  if (!body_stream_) return;
  body_stream_->next([self = shared_from_this()](BodyStream::Piece piece) {
    asio::post(self->stream_.get_executor(),
               [self, piece = std::move(piece)]() mutable { self->write_piece(std::move(piece)); });
  });
}

void Connection::write_piece(BodyStream::Piece piece) {
  if (!body_stream_) return;
  piece_data_ = std::move(piece.data);
  piece_after_ = piece.after;
  const auto after_piece = [self = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return self->shut();
    switch (self->piece_after_) {
      case BodyStream::After::more:
        return self->ask_stream();
      case BodyStream::After::cut:
        return self->shut();
      case BodyStream::After::end:
        self->stream_.expires_after(self->core_->limits.body_timeout);
        asio::async_write(self->stream_, bhttp::make_chunk_last(),
                          [self](error_code ec, std::size_t) {
                            if (ec) return self->shut();
                            self->body_stream_.reset();
                            self->finish_answer();
                          });
    }
  };
  if (piece_data_.empty()) return after_piece({}, 0);
  stream_.expires_after(core_->limits.body_timeout);
  asio::async_write(stream_, bhttp::make_chunk(asio::buffer(piece_data_)), after_piece);
}

void Connection::finish_answer() {
  answer_.reset();
  stream_serializer_.reset();
  stream_head_.reset();
  response_ = Response{};
  if (!keep_alive_) return linger_close();
  read_next();
}

// Closing with unread input makes the kernel reset the connection, and a client still sending a
// refused body would lose the answer: stop sending, then read and drop what still comes.
void Connection::linger_close() {
  error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLinger);
  drain();
}

void Connection::drain() {
  buffer_.clear();
  stream_.async_read_some(buffer_.prepare(64 * 1024),
                          [self = shared_from_this()](error_code ec, std::size_t) {
                            if (ec) return self->shut();
                            self->drain();
                          });
}

void Connection::shut() {
  std::scoped_lock lock(close_mutex_);
  closed_ = true;
  if (body_stream_) {
    body_stream_->cancel();
    body_stream_.reset();
  }
  hold_timer_.cancel();
  error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.close();
}

}  // namespace orvia::gateway::http
