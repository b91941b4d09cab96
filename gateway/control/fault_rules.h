#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orvia::gateway::control {

// A rule matches a method ("*" for any) and a path glob ("*" spans slashes) and applies to the
// next `remaining` matching requests.
struct FaultRule {
  std::int64_t id = 0;
  std::string method = "*";
  std::string path;
  int status = 0;                               // 0: answer normally
  std::string error = "injected fault";         // the `error` of that status's answer
  std::chrono::milliseconds delay{0};           // wait before answering
  std::optional<int> drop_stream_after_events;  // cut an event stream after this many events
  int remaining = 1;
};

struct FaultDecision {
  std::chrono::milliseconds delay{0};
  int status = 0;
  std::string error;
};

class FaultRules {
 public:
  std::int64_t add(FaultRule rule);
  void clear();
  nlohmann::ordered_json list() const;
  // Consumes one use of the first matching rule that answers with a status or a delay.
  std::optional<FaultDecision> take(const std::string& method, const std::string& path);
  // Consumes one use of the first matching rule that cuts an event stream; the stream ends
  // after the returned number of events.
  std::optional<int> take_stream_drop(const std::string& method, const std::string& path);

 private:
  template <typename Pick>
  auto consume(const std::string& method, const std::string& path, Pick pick)
      -> decltype(pick(std::declval<const FaultRule&>()));

  mutable std::mutex mutex_;
  std::vector<FaultRule> rules_;
  std::int64_t next_id_ = 1;
};

}  // namespace orvia::gateway::control
