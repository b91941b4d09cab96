/*
 * Exchanges raw bytes over one loopback socket, so a test can see partial answers and whether the
 * peer closes. Sending blocks, while both public reading methods go through read_for, which runs
 * asynchronous reads on the private io_context for a limited time. The free functions then pick
 * the status and body out of the received text.
 */
#include "testing/raw_connection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <charconv>

namespace orvia::gateway::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

RawConnection::RawConnection(int port) : socket_(io_) {
  socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
}

bool RawConnection::send(std::string_view bytes) {
  boost::system::error_code ec;
  asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ec);
  return !ec;
}

bool RawConnection::read_for(std::chrono::milliseconds timeout, std::string& received) {
  bool closed = false;
  char chunk[16 * 1024];
  // The lambda receives itself as an argument, so each completed read can start the next one.
  const auto read_some = [&](auto&& self) -> void {
    socket_.async_read_some(asio::buffer(chunk),
                            [&](boost::system::error_code ec, std::size_t read) {
                              received.append(chunk, read);
                              if (ec == asio::error::operation_aborted) return;
                              if (ec) {
                                closed = true;
                                return;
                              }
                              self(self);
                            });
  };
  read_some(read_some);
  // A context that has run out of work returns at once until it is restarted, and read_for may be
  // called repeatedly.
  io_.restart();
  io_.run_for(timeout);
  if (!closed) {
    // The pending read still points at chunk and received. Its handler must finish before this
    // frame goes away, so the context runs once more after the cancel.
    socket_.cancel();
    io_.restart();
    io_.run();
  }
  return closed;
}

std::string RawConnection::read_until_closed(std::chrono::milliseconds timeout) {
  std::string received;
  read_for(timeout, received);
  return received;
}

bool RawConnection::closed_within(std::chrono::milliseconds timeout) {
  std::string ignored;
  return read_for(timeout, ignored);
}

int status_of(std::string_view answer) {
  constexpr std::string_view kVersion = "HTTP/1.1 ";
  // "HTTP/1.1 200 OK" gives 200, while "HTTP/1.1 20" is too short and gives 0.
  if (!answer.starts_with(kVersion) || answer.size() < kVersion.size() + 3) return 0;
  int status = 0;
  std::from_chars(answer.data() + kVersion.size(), answer.data() + kVersion.size() + 3, status);
  return status;
}

std::string body_of(std::string_view answer) {
  const auto end_of_head = answer.find("\r\n\r\n");
  return end_of_head == std::string_view::npos ? std::string()
                                               : std::string(answer.substr(end_of_head + 4));
}

}  // namespace orvia::gateway::testing
