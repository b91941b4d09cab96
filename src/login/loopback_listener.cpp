/*
 * Waits on a loopback TCP socket for the browser's redirect and takes the sign-in result from its
 * request line. run_loopback_listener accepts one connection at a time and passes it through
 * read_request_line and classify_request_line: unreadable requests are dropped, other paths get a
 * not-found page, and the first callback request ends the wait with a code or an error. Waiting
 * happens in short slices, so that time limits and the stop token are checked in between.
 * bind_loopback_listener must come first, since listener_port reads the port the system chose.
 */
#include "login/loopback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

#include "login/callback_request.hpp"
#include "login/login_log.hpp"
#include "login/reply_pages.hpp"
#include "login/utf8.hpp"
#include "text/system_error_text.hpp"

namespace orvia::login {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool set_non_blocking(int descriptor, bool non_blocking) {
  // The current flags are read first so that only O_NONBLOCK changes.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) {
    return false;
  }
  const int wanted = non_blocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(descriptor, F_SETFL, wanted) == 0;
}

void set_read_timeout(int descriptor, std::chrono::microseconds timeout) {
  timeval value{};
  // tv_usec must stay below one million, so whole seconds are split off: 50,000 microseconds gives
  // 0 s and 50,000 us.
  value.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000);
  value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1'000'000);
  ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

// The first line of the request, line feed included; nullopt when the connection is given up.
std::optional<std::string> read_request_line(const Socket& connection, std::stop_token stop) {
  const auto started = Clock::now();
  std::string buffer;
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    // The budget covers the whole line, not each read, so a client that sends one byte at a time
    // cannot hold up the accept loop indefinitely.
    const auto remaining = kConnectionBudget - (Clock::now() - started);
    if (remaining <= Clock::duration::zero() || stop.stop_requested()) {
      return std::nullopt;
    }
    // Rounded up: a zero timeout would mean "wait forever".
    set_read_timeout(connection.descriptor(),
                     std::min<std::chrono::microseconds>(
                         kReadTimeout, std::chrono::ceil<std::chrono::microseconds>(remaining)));
    const ssize_t received = ::recv(connection.descriptor(), chunk.data(), chunk.size(), 0);
    if (received < 0) {
      // A read timeout shows up as EAGAIN or EWOULDBLOCK; going round again rechecks the budget
      // and the stop token.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    // The peer closed before sending a line feed, so the partial line is discarded.
    if (received == 0) {
      return std::nullopt;
    }
    buffer.append(chunk.data(), static_cast<std::size_t>(received));
    if (const auto line_feed = buffer.find('\n'); line_feed != std::string::npos) {
      // The chunk may already hold header bytes. "GET / HTTP/1.1\r\nHost" is cut to its first 16
      // bytes.
      buffer.resize(line_feed + 1);
      return buffer;
    }
    // Checked after the search for a line feed, so a line completed by the last chunk can be up to
    // 8192 + 512 = 8704 bytes long.
    if (buffer.size() > kRequestLineLimit) {
      return std::nullopt;
    }
  }
}

std::string address_text(const Socket& listener) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(listener.descriptor(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The text is only logged, so a failure here does not stop the sign-in.
    return "an unknown address";
  }
  std::array<char, INET_ADDRSTRLEN> host{};
  ::inet_ntop(AF_INET, &address.sin_addr, host.data(), host.size());
  return std::string(host.data()) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace

std::expected<Socket, std::string> bind_loopback_listener() {
  // Close-on-exec: the browser is started while the listener is open and must not inherit it.
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) {
    return std::unexpected("failed to bind loopback listener: " + text::system_error_text(errno));
  }
  // Port 0 asks the system for a free port.
  const sockaddr_in address = loopback_address(0);
  if (::bind(listener.descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
          0 ||
      ::listen(listener.descriptor(), SOMAXCONN) != 0) {
    return std::unexpected("failed to bind loopback listener: " + text::system_error_text(errno));
  }
  return listener;
}

std::expected<std::uint16_t, std::string> listener_port(const Socket& listener) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(listener.descriptor(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::unexpected("failed to read loopback listener port: " +
                           text::system_error_text(errno));
  }
  return ntohs(address.sin_port);
}

void write_html_response(const Socket& connection, std::string_view status_line,
                         std::string_view body) {
  std::string reply(status_line);
  reply += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
  // Content-Length counts bytes, which is what size() gives for UTF-8 text.
  reply += std::to_string(body.size());
  reply += "\r\nConnection: close\r\n\r\n";
  reply += body;
  std::string_view pending = reply;
  while (!pending.empty()) {
    // MSG_NOSIGNAL: a browser that already hung up must not raise SIGPIPE in the application.
    const ssize_t sent =
        ::send(connection.descriptor(), pending.data(), pending.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return;
    }
    // send may take only part of the reply; the loop goes on with what is left.
    pending.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::expected<std::string, LoginError> run_loopback_listener(
    Socket listener, std::chrono::milliseconds overall_timeout, std::string_view callback_path,
    std::stop_token stop) {
  // With a blocking listener, accept4 could wait forever and neither the deadline nor a stop
  // request would be noticed.
  if (!set_non_blocking(listener.descriptor(), true)) {
    throw std::system_error(errno, std::generic_category(),
                            "failed to switch the loopback listener to non-blocking mode");
  }
  const auto logger = login_logger();
  logger->info("desktop login: listening for the browser callback on {}", address_text(listener));

  const auto started = Clock::now();
  // The deadline is checked between connections, so one accepted just before it still gets its
  // full read budget.
  while (Clock::now() - started < overall_timeout) {
    if (stop.stop_requested()) {
      return std::unexpected(LoginError::timed_out());
    }
    Socket connection(::accept4(listener.descriptor(), nullptr, nullptr, SOCK_CLOEXEC));
    // No waiting connection and a failed accept are treated alike: pause, then try again until the
    // deadline.
    if (!connection) {
      std::this_thread::sleep_for(kAcceptPause);
      continue;
    }
    // Reads have to block for SO_RCVTIMEO to set the wait; on a non-blocking socket
    // read_request_line would spin.
    set_non_blocking(connection.descriptor(), false);
    const auto request_line = read_request_line(connection, stop);
    // classify_request_line requires valid UTF-8, so other input is dropped here and its
    // connection closed without a reply.
    if (!request_line || !is_valid_utf8(*request_line)) {
      continue;
    }
    const CallbackRequest request = classify_request_line(*request_line, callback_path);
    if (std::holds_alternative<NotTheCallback>(request)) {
      write_html_response(connection, kStatusNotFound, kNotFoundPage);
      // Stray requests, such as a browser asking for a favicon, must not end the sign-in.
      continue;
    }
    if (const auto* with_code = std::get_if<CallbackWithCode>(&request)) {
      logger->info("desktop login: received the browser callback with an auth code");
      // The page is sent before returning, because the return closes the connection.
      write_html_response(connection, kStatusOk, kLoginCompletePage);
      return with_code->code;
    }
    write_html_response(connection, kStatusBadRequest, kLoginFailedPage);
    // The other two alternatives have been handled above, so std::get cannot throw here.
    return std::unexpected(std::get<CallbackWithoutCode>(request).error);
  }
  logger->warn("desktop login timed out waiting for the browser callback");
  return std::unexpected(LoginError::timed_out());
}

}  // namespace orvia::login
