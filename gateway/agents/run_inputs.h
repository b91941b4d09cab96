#pragma once

#include <nlohmann/json.hpp>

namespace orvia::gateway::agents {

using Json = nlohmann::ordered_json;

struct InputProblem {
  int status = 0;  // 0: the inputs are fine
  Json body;
  bool empty() const { return status == 0; }
};

// Whether a run of this configuration can take these inputs: 409 when it has no input schema
// (or one this gateway cannot read), 400 with the field errors when they do not fit it.
InputProblem checked_inputs(const Json& config, const Json& inputs);

}  // namespace orvia::gateway::agents
