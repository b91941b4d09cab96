/*
 * A blocking TCP client for the listener tests. It sends the chunks with pauses between them,
 * optionally ends its sending side, then collects the reply until the server closes or time runs
 * out. Failing to connect throws; what happens afterwards is recorded in the result for the test
 * to judge.
 */
#include "login/loopback_test_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <stdexcept>
#include <thread>

#include "login/socket.hpp"

namespace orvia::login::testing {

Exchange exchange(std::uint16_t port, const std::vector<std::string>& chunks,
                  ClientOptions options) {
  // Taken before connecting, so both elapsed and the limit include the connect and the pauses
  // between chunks.
  const auto started = std::chrono::steady_clock::now();
  Socket client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!client || ::connect(client.descriptor(), reinterpret_cast<const sockaddr*>(&address),
                           sizeof address) != 0) {
    throw std::runtime_error("cannot connect to the listener");
  }
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) {
      std::this_thread::sleep_for(options.pause);
    }
    // The server may hang up mid-send (oversized request): that is an outcome, not an error.
    ::send(client.descriptor(), chunks[i].data(), chunks[i].size(), MSG_NOSIGNAL);
  }
  // Half-closes the connection: the server sees the end of the input, while its reply can still be
  // read.
  if (options.hang_up) {
    ::shutdown(client.descriptor(), SHUT_WR);
  }

  Exchange result;
  std::array<char, 1024> buffer{};
  const auto deadline = started + options.limit;
  for (;;) {
    // Rounded up so that a remainder of 0.4 ms still polls for 1 ms instead of ending the loop
    // early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    pollfd waiting{client.descriptor(), POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check.
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    const ssize_t received = ::recv(client.descriptor(), buffer.data(), buffer.size(), 0);
    if (received <= 0) {
      // End of stream, or a reset when the server closed with our bytes still unread.
      result.closed_by_server = true;
      break;
    }
    result.reply.append(buffer.data(), static_cast<std::size_t>(received));
  }
  result.elapsed = std::chrono::steady_clock::now() - started;
  return result;
}

}  // namespace orvia::login::testing
