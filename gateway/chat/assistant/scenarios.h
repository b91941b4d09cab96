#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::gateway::chat {

using Json = nlohmann::ordered_json;

struct PlannedCall {
  std::string tool;
  Json input;
  std::optional<std::string> forced_reason;  // asks whatever the permissions say
};

// One model step of a scripted answer, emitted in this order.
struct Step {
  std::string reasoning;
  std::string text;
  std::vector<PlannedCall> calls;
  std::vector<Json> sources;  // source-url and source-document chunks
  std::optional<std::string> error;
};

// Test support, reachable only through the test-control routes: a message containing the returned
// trigger is answered with `chunks` text deltas "s<ms> ", where <ms> is the gateway's wall-clock
// time (Unix milliseconds) of the delta's slot on a `token_rate` emission schedule, so a client can
// time each chunk from the gateway to its screen.
std::string arm_stamped_stream(int chunks, double token_rate);

// The scenario a user message starts: an armed stamped stream, else the first trigger word it
// contains.
std::string choose_scenario(std::string_view message_text);

// Step `index` of a scenario, or nothing when the answer is complete. `previous_calls` are the
// tool parts of the step before, with their outcomes (outputs, denials, answers).
std::optional<Step> scenario_step(std::string_view scenario, int index, const Json& previous_calls);

}  // namespace orvia::gateway::chat
