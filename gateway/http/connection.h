#pragma once

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "http/message.h"
#include "http/request_reader.h"
#include "http/server_core.h"

namespace orvia::gateway::http {

// What a listener knows of each of its connections, whatever carries their bytes.
class Connection {
 public:
  virtual ~Connection() = default;
  // Begins reading (or refuses, when the address was over its cap).
  virtual void start() = 0;
  // Closes the socket from any thread; pending reads and writes end with an error.
  virtual void close() = 0;
};

// One client connection: reads requests under the limits, hands them to the work pool and
// writes the answers, streamed ones piece by piece, keeping the connection alive between them.
// Everything but the handler runs on the connection's strand. `Stream` is plain TCP or TLS over
// it; a TLS connection shakes hands before its first read.
template <class Stream>
class StreamConnection final : public Connection,
                               public std::enable_shared_from_this<StreamConnection<Stream>> {
 public:
  StreamConnection(std::shared_ptr<ServerCore> core, Stream stream, std::string address,
                   bool admitted);
  ~StreamConnection() override;

  void start() override;
  void close() override;

 private:
  using std::enable_shared_from_this<StreamConnection<Stream>>::shared_from_this;
  boost::beast::tcp_stream& tcp() { return boost::beast::get_lowest_layer(stream_); }
  void begin();
  void read_next();
  void read_head();
  void on_head(boost::beast::error_code ec);
  void on_body(boost::beast::error_code ec);
  void dispatch();
  void handle();
  // Answers the refusal, or closes when it has no answer.
  void turn_away(const Refusal& refusal);
  void refuse(int status, std::string_view message, bool close_after = true);
  void write_answer();
  void write_stream_head();
  void ask_stream();
  void write_piece(BodyStream::Piece piece);
  void finish_answer();
  void linger_close();
  void drain();
  void shut();

  std::shared_ptr<ServerCore> core_;
  Stream stream_;
  std::string address_;
  bool admitted_;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  boost::asio::steady_timer hold_timer_;
  Request request_;
  Response response_;
  bool keep_alive_ = false;
  bool head_request_ = false;
  std::shared_ptr<BodyStream> body_stream_;
  std::optional<boost::beast::http::response<boost::beast::http::empty_body>> stream_head_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::empty_body>>
      stream_serializer_;
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> answer_;
  std::mutex close_mutex_;  // orders a close against the answer's start on a pool thread
  bool closed_ = false;
  std::string piece_data_;
  BodyStream::After piece_after_ = BodyStream::After::more;
};

using PlainConnection = StreamConnection<boost::beast::tcp_stream>;
using TlsConnection = StreamConnection<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

}  // namespace orvia::gateway::http
