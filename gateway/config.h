#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "clock.h"
#include "http/server_limits.h"

namespace orvia::gateway {

struct Config {
  std::string host = "127.0.0.1";
  int port = 47800;           // 0 picks a free port
  int browser_port = 47801;   // 0 picks a free port
  int cdn_port = 47802;       // 0 picks a free port
  int artifact_port = 47803;  // HTTPS; 0 picks a free port
  std::filesystem::path db_path;
  std::filesystem::path browser_dir = "dist-browser";
  std::filesystem::path cdn_dir = "dist-cdn";
  bool test_control = false;
  std::int64_t token_ttl_seconds = 3600;
  std::size_t max_body_bytes = 1 << 20;
  double token_rate = 200;  // chunks per second the scripted assistant streams
  // The origin named in connect URLs, for a TLS front in place of the gateway's own plain-http
  // address (the desktop opens only https pages in the system browser); empty: the API address.
  std::string connect_origin;
  std::chrono::milliseconds stream_keep_alive{15000};
  http::ServerLimits http_limits;
  Clock clock = [] { return std::chrono::system_clock::now(); };
};

inline constexpr std::string_view kAppOrigin = "orvia://localhost";

}  // namespace orvia::gateway
