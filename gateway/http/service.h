#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "http/message.h"

namespace orvia::gateway::http {

// A request held back before it is handled (an injected fault): for `delay`, then answered
// with `status` and `error` when the status is set, else handled as usual.
struct Hold {
  std::chrono::milliseconds delay{0};
  int status = 0;
  std::string error;
};

// What a listener does with its requests; the server does the rest (reading, limits, writing).
struct Service {
  // The largest body the request may carry, from its head alone.
  std::function<std::size_t(const Request&)> body_limit;
  // May hold the request back; empty when nothing ever is.
  std::function<Hold(const Request&)> hold;
  // Answers the request. Runs on the work pool, never on an I/O thread: it may use the store.
  std::function<void(Request&, Response&)> handle;
  // Shapes an answer the server gives by itself (a limit, a malformed request, a hold).
  std::function<void(const Request&, Response&, int status, std::string_view message)> refuse;
  // Sees every answer just before it is written.
  std::function<void(const Request&, const Response&)> log;
};

}  // namespace orvia::gateway::http
