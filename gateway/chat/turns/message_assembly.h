#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace orvia::gateway::chat {

using Json = nlohmann::ordered_json;

// Builds a UI message from stream chunks the way the client assembles it, so that the stored
// message and the streamed one agree. A chunk the client would refuse (one naming a part the
// message does not hold) is skipped, as a client following the turn skips it.
class MessageAssembly {
 public:
  explicit MessageAssembly(Json message);

  void apply(const Json& chunk);
  // The same as applying a text-delta (or reasoning-delta) chunk, without building one.
  void append_delta(bool reasoning, const std::string& id, std::string_view delta);
  const Json& message() const { return message_; }
  Json& message() { return message_; }

 private:
  // A call whose arguments are still streaming, as its tool-input-start described it.
  struct PartialCall {
    std::string text;
    std::string tool_name;
    bool dynamic = false;
    std::optional<Json> title;
    std::optional<Json> tool_metadata;
  };

  void apply_tool_chunk(const std::string& type, const Json& chunk);

  Json message_;
  std::map<std::string, std::size_t> open_text_;
  std::map<std::string, std::size_t> open_reasoning_;
  std::map<std::string, PartialCall> partial_calls_;
  // The client stops assembling at an error chunk.
  bool ended_ = false;
};

// The index of the first part of the message's current step: the one after its last step-start.
std::size_t current_step_start(const Json& parts);

bool is_tool_part(const Json& part);
std::string tool_name_of(const Json& part);

}  // namespace orvia::gateway::chat
