#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace orvia::gateway::control {

struct LoggedRequest {
  std::string method;
  std::string path;
  int status = 0;
  // Headers that carry credentials keep their name, their value is "[redacted]".
  std::vector<std::pair<std::string, std::string>> headers;
};

// The most recent requests, oldest first, bounded so a long run cannot grow it without end.
class RequestLog {
 public:
  static constexpr std::size_t kCapacity = 1000;
  void record(LoggedRequest entry);
  void clear();
  nlohmann::ordered_json list() const;

 private:
  mutable std::mutex mutex_;
  std::deque<LoggedRequest> entries_;
};

}  // namespace orvia::gateway::control
