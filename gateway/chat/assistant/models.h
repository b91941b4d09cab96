#pragma once

#include <span>
#include <string_view>

namespace orvia::gateway::chat {

struct ModelInfo {
  std::string_view id;
  std::string_view label;
  std::string_view description;
  std::string_view icon;
  bool disabled;
};

inline constexpr std::string_view kDefaultModel = "orvia-auto";

// The models the composer offers; every one is served by the scripted assistant.
std::span<const ModelInfo> model_catalogue();
const ModelInfo* find_model(std::string_view id);

}  // namespace orvia::gateway::chat
