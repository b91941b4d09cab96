#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orvia::gateway::agents {

using Json = nlohmann::ordered_json;

// The readable form of a restricted input or output schema: an object whose `properties` are
// all strings (optional enum, maxLength, format, description), numbers or booleans (optional
// enum, description). It keeps only those keys, `required` as the listed names that are
// properties, and `additionalProperties` false. Nothing when any property is of another shape.
std::optional<Json> readable_schema(const Json& schema);

struct FieldError {
  std::string field;
  std::string message;  // required, wrong type, too long, not one of the allowed values, …
};

// What is wrong with `inputs` under a readable schema, property by property, in schema order
// (then the names the schema does not have).
std::vector<FieldError> input_errors(const Json& readable, const Json& inputs);

Json field_errors_json(const std::vector<FieldError>& errors);

}  // namespace orvia::gateway::agents
