#pragma once

#include <chrono>
#include <cstddef>

namespace orvia::gateway::http {

// What one client may make the server hold. Each limit is answered with its own status and a
// JSON {error} body, or the connection is closed where nothing can be answered.
struct ServerLimits {
  std::size_t max_target_bytes = 8 * 1024;         // 414 above
  std::size_t max_header_bytes = 64 * 1024;        // request line and every header together: 431
  std::size_t max_header_count = 100;              // 431 above
  std::chrono::milliseconds head_timeout{10'000};  // from a request's first byte to its last header
  std::chrono::milliseconds body_timeout{30'000};  // for the whole body
  std::chrono::milliseconds idle_timeout{5'000};   // a kept-alive connection between requests
  // Open connections from one address; the local studio and its tests all come from loopback and
  // a load run follows 2,000 turns at once, each with its send and its follow.
  std::size_t max_connections_per_address = 8192;
  // 2,000 followed turns start within a second, each with two connects: with a queue of 512 a
  // loaded machine overflowed it and up to one send in eight failed. Linux caps it at
  // net.core.somaxconn (4096 by default).
  int listen_backlog = 4096;
};

}  // namespace orvia::gateway::http
