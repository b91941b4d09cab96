#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orvia::login::testing {

struct Exchange {
  std::string reply;
  // False when the limit passed with the connection still open.
  bool closed_by_server = false;
  std::chrono::steady_clock::duration elapsed{};
};

struct ClientOptions {
  std::chrono::milliseconds pause{0};       // between chunks
  std::chrono::milliseconds limit{10'000};  // for the whole exchange
  bool hang_up = false;                     // close the sending side after the last chunk
};

// Connects to 127.0.0.1:`port`, sends the chunks, then reads until the server closes the
// connection or the limit passes.
Exchange exchange(std::uint16_t port, const std::vector<std::string>& chunks,
                  ClientOptions options = {});

}  // namespace orvia::login::testing
