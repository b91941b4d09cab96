/*
 * Holds the fixed model list and looks entries up by id with a linear scan.
 */
#include "chat/assistant/models.h"

#include <array>

namespace orvia::gateway::chat {

namespace {

constexpr std::array<ModelInfo, 4> kModels = {{
    {"orvia-auto", "Auto", "Picks a model for each request.", "spark", false},
    {"orvia-fast", "Fast", "Quick answers for simple requests.", "bolt", false},
    {"orvia-deep", "Deep", "Slower, for multi-step reasoning.", "brain", false},
    {"orvia-legacy", "Legacy", "Retired; kept for old chats.", "stack", true},
}};

}  // namespace

std::span<const ModelInfo> model_catalogue() { return kModels; }

// The pointer refers to the static table and stays valid; an unknown id gives null. Disabled
// models are found as well, so callers that care must check the flag.
const ModelInfo* find_model(std::string_view id) {
  for (const auto& model : kModels) {
    if (model.id == id) return &model;
  }
  return nullptr;
}

}  // namespace orvia::gateway::chat
