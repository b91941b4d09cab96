#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "shell/window_shell.hpp"

namespace orvia::services {

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  std::vector<shell::Header> headers;
  std::string body;
};

struct HttpHead {
  long status = 0;
  std::string status_text;
  std::vector<shell::Header> headers;
};

// Called on the transfer's worker thread: the head once, then each body chunk as it arrives, then
// the end exactly once (an error text, or nothing when the body is complete).
struct HttpEvents {
  std::function<void(HttpHead)> on_head;
  std::function<void(std::string_view chunk)> on_chunk;
  std::function<void(std::optional<std::string> error)> on_end;
};

inline constexpr std::string_view kCancelledError = "the request was cancelled";

// libcurl transfers, one worker thread each. Redirects are not followed: the caller checked the
// URL it asked for, not wherever a server might send it.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();  // cancels what still runs and joins every worker

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // False when `id` is already in flight.
  bool start(std::string id, HttpRequest request, HttpEvents events);
  // False when no transfer with `id` is running.
  bool cancel(std::string_view id);

 private:
  struct Transfer {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::thread worker;
  };

  void reap_finished();

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Transfer>> running_;
  std::vector<std::shared_ptr<Transfer>> finished_;
};

}  // namespace orvia::services
