/*
 * Checks the inputs sent for a run against the agent's input schema and turns a misfit into the
 * status and body of an answer.
 */
#include "agents/run_inputs.h"

#include "agents/input_schema.h"

namespace orvia::gateway::agents {

InputProblem checked_inputs(const Json& config, const Json& inputs) {
  if (!inputs.is_object()) return {400, Json{{"error", "inputs must be an object"}}};
  const auto cannot = InputProblem{409, Json{{"error", "This agent cannot be run from a form."}}};
  if (!config.contains("inputSchema")) return cannot;
  const auto& schema = config["inputSchema"];
  // A null schema means the agent takes no inputs and is read as one without properties, while a
  // missing key is refused above.
  const auto readable = schema.is_null() ? readable_schema(Json{{"properties", Json::object()}})
                                         : readable_schema(schema);
  if (!readable) return cannot;
  const auto errors = input_errors(*readable, inputs);
  if (errors.empty()) return {};
  return {400,
          Json{{"error", "Some inputs are not valid."}, {"fields", field_errors_json(errors)}}};
}

}  // namespace orvia::gateway::agents
