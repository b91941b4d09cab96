#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::gateway::flows {

using Json = nlohmann::ordered_json;

inline constexpr int kDefaultMaxLength = 3000;

// One property of an input or output schema, as bindings and values are checked against it.
struct Field {
  std::string type;  // string, number or boolean
  int max_length = kDefaultMaxLength;
  std::optional<std::string> format;
  std::optional<std::vector<Json>> choices;  // the enum, when there is one
  bool required = false;
  bool operator==(const Field&) const = default;
};

// Property names are ordered; a stored schema naming __proto__, constructor or prototype is
// refused, whatever it holds.
using Fields = std::map<std::string, Field, std::less<>>;

// The properties of a flat object schema ({} and null have none), or nullopt when the schema is
// anything else: more than `max_properties`, a name not like ^[A-Za-z][A-Za-z0-9_]{0,63}$ or
// reserved, a type other than string, number or boolean, an unknown key, a bad maxLength, format,
// enum or description, or a required name that is not a property.
std::optional<Fields> read_fields(const Json& schema, std::size_t max_properties);

bool is_property_name(std::string_view name);

// A source can feed a step input when both are text, the source is no longer than the input
// allows, a format on the input is the source's, and an enum on the input holds every value of
// the source's (which must have one).
bool compatible(const Field& source, const Field& input);

}  // namespace orvia::gateway::flows
