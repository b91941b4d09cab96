#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <string>
#include <string_view>

namespace orvia::gateway::testing {

// A plain TCP connection to a loopback port, for requests no HTTP client would send (slow,
// oversized, half-written).
class RawConnection {
 public:
  explicit RawConnection(int port);

  // False once the peer has closed or reset the connection.
  bool send(std::string_view bytes);
  // Everything the peer sends until it closes the connection or `timeout` passes.
  std::string read_until_closed(std::chrono::milliseconds timeout);
  // True when the peer closed the connection within `timeout`.
  bool closed_within(std::chrono::milliseconds timeout);

 private:
  // Reads into `received` for up to `timeout`; true when the peer closed the connection.
  bool read_for(std::chrono::milliseconds timeout, std::string& received);

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
};

// The status code of a raw HTTP answer, or 0 when it has none.
int status_of(std::string_view answer);
// The body of a raw HTTP answer sent with a Content-Length.
std::string body_of(std::string_view answer);

}  // namespace orvia::gateway::testing
