#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "login/login_error.hpp"
#include "login/socket.hpp"

namespace orvia::login {

inline constexpr std::chrono::seconds kOverallTimeout{300};
inline constexpr std::chrono::seconds kConnectionBudget{5};
inline constexpr std::chrono::milliseconds kReadTimeout{50};
inline constexpr std::chrono::milliseconds kAcceptPause{25};
inline constexpr std::size_t kReadChunk = 512;
inline constexpr std::size_t kRequestLineLimit = 8192;

// A listening TCP socket on 127.0.0.1 with a port chosen by the system.
std::expected<Socket, std::string> bind_loopback_listener();

std::expected<std::uint16_t, std::string> listener_port(const Socket& listener);

// Serves the browser callback: accepts one connection at a time, reads only its request line and
// answers with a small page, until a request on `callback_path` arrives or `overall_timeout`
// passes. Blocks; the listener and every accepted connection are closed on return. A stop request
// ends the wait early with TimedOut. Throws std::system_error when the listener cannot be made
// non-blocking.
std::expected<std::string, LoginError> run_loopback_listener(
    Socket listener, std::chrono::milliseconds overall_timeout, std::string_view callback_path,
    std::stop_token stop = {});

// Writes one complete HTML reply; a failed write is ignored (the browser may already be gone).
void write_html_response(const Socket& connection, std::string_view status_line,
                         std::string_view body);

}  // namespace orvia::login
