#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvia::gateway::chat {

using Json = nlohmann::ordered_json;

// Builds a UI message from stream chunks the way the client assembles it, so that the stored
// message and the streamed one agree.
class MessageAssembly {
 public:
  explicit MessageAssembly(Json message);

  void apply(const Json& chunk);
  // The same as applying a text-delta (or reasoning-delta) chunk, without building one.
  void append_delta(bool reasoning, const std::string& id, std::string_view delta);
  const Json& message() const { return message_; }
  Json& message() { return message_; }

 private:
  Json* find_tool_part(const std::string& tool_call_id);
  Json* find_approval_part(const std::string& approval_id);

  Json message_;
  std::map<std::string, std::size_t> open_text_;
  std::map<std::string, std::size_t> open_reasoning_;
  std::map<std::string, std::string> tool_input_text_;
};

// The index of the first part of the message's current step: the one after its last step-start.
std::size_t current_step_start(const Json& parts);

bool is_tool_part(const Json& part);
std::string tool_name_of(const Json& part);

}  // namespace orvia::gateway::chat
