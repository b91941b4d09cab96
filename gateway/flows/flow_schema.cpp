/*
 * Reads a small subset of JSON Schema into Fields and decides whether the values of one field can
 * feed another. read_fields checks the outer object and hands its properties to read_field; one
 * unreadable part refuses the whole schema, so callers get a complete set or nullopt. Flow inputs
 * are read this way at publishing and again when a run starts, and check_binding relies on
 * compatible for flow inputs and earlier outputs.
 */
#include "flows/flow_schema.h"

#include <algorithm>
#include <array>
#include <regex>

namespace orvia::gateway::flows {

namespace {

constexpr std::array<std::string_view, 4> kFormats = {"date", "person", "channel",
                                                      "record-reference"};
constexpr std::size_t kMaxChoices = 100;
constexpr std::size_t kMaxDescription = 200;

// Takes a type it does not know for boolean, so read_field has to check the type name first.
bool has_type(const Json& value, std::string_view type) {
  if (type == "string") return value.is_string();
  if (type == "number") return value.is_number();
  return value.is_boolean();
}

std::optional<Field> read_field(const Json& property) {
  if (!property.is_object()) return std::nullopt;
  Field field;
  // Read ahead of the loop because the maxLength, format and enum checks depend on it, and those
  // keys may come before it in the object.
  const auto type = property.find("type");
  if (type == property.end() || !type->is_string()) return std::nullopt;
  field.type = type->get<std::string>();
  if (field.type != "string" && field.type != "number" && field.type != "boolean") {
    return std::nullopt;
  }
  for (const auto& [key, value] : property.items()) {
    if (key == "type") continue;
    if (key == "description") {
      if (!value.is_string() || value.get<std::string>().size() > kMaxDescription) {
        return std::nullopt;
      }
    } else if (key == "maxLength") {
      // A maxLength can lower the default limit but not raise it: 200 is taken, 3001 refuses the
      // property.
      if (field.type != "string" || !value.is_number_integer() || value.get<int>() < 1 ||
          value.get<int>() > kDefaultMaxLength) {
        return std::nullopt;
      }
      field.max_length = value.get<int>();
    } else if (key == "format") {
      if (field.type != "string" || !value.is_string() ||
          std::ranges::find(kFormats, value.get<std::string>()) == kFormats.end()) {
        return std::nullopt;
      }
      field.format = value.get<std::string>();
    } else if (key == "enum") {
      if (!value.is_array() || value.empty() || value.size() > kMaxChoices) return std::nullopt;
      for (const auto& choice : value) {
        if (!has_type(choice, field.type)) return std::nullopt;
      }
      field.choices = std::vector<Json>(value.begin(), value.end());
    } else {
      // A key such as minLength refuses the property instead of being dropped, as no check here
      // would enforce it.
      return std::nullopt;
    }
  }
  return field;
}

}  // namespace

bool is_property_name(std::string_view name) {
  // Allows 1 to 64 characters. The pattern already refuses __proto__ for its leading underscore,
  // while constructor and prototype match it and need the explicit test.
  static const std::regex pattern("^[A-Za-z][A-Za-z0-9_]{0,63}$");
  return std::regex_match(name.begin(), name.end(), pattern) && name != "__proto__" &&
         name != "constructor" && name != "prototype";
}

std::optional<Fields> read_fields(const Json& schema, std::size_t max_properties) {
  if (schema.is_null() || (schema.is_object() && schema.empty())) return Fields{};
  if (!schema.is_object()) return std::nullopt;
  for (const auto& [key, value] : schema.items()) {
    const bool known = key == "type" || key == "properties" || key == "required" ||
                       key == "additionalProperties" || key == "description";
    if (!known) return std::nullopt;
  }
  // Both have to be spelled out: a missing additionalProperties reads as null, not false, and
  // refuses the schema.
  if (schema.value("type", Json()) != "object" ||
      schema.value("additionalProperties", Json()) != false) {
    return std::nullopt;
  }
  const auto properties = schema.value("properties", Json::object());
  if (!properties.is_object() || properties.size() > max_properties) return std::nullopt;
  Fields fields;
  for (const auto& [name, property] : properties.items()) {
    auto field = is_property_name(name) ? read_field(property) : std::nullopt;
    if (!field) return std::nullopt;
    fields.emplace(name, std::move(*field));
  }
  const auto required = schema.value("required", Json::array());
  if (!required.is_array()) return std::nullopt;
  for (const auto& name : required) {
    // A name that is not a string ends up the same way as an unknown property.
    const auto found = name.is_string() ? fields.find(name.get<std::string>()) : fields.end();
    if (found == fields.end()) return std::nullopt;
    found->second.required = true;
  }
  return fields;
}

// Compares declared limits, not values: a source without a maxLength counts as 3000 and cannot
// feed an input limited to 200.
bool compatible(const Field& source, const Field& input) {
  if (source.type != "string" || input.type != "string") return false;
  if (source.max_length > input.max_length) return false;
  if (input.format && input.format != source.format) return false;
  if (!input.choices) return true;
  if (!source.choices) return false;
  // Source choices a and b fit an input listing a, b and c; the other way round, c has no match
  // and the pair is refused.
  return std::ranges::all_of(*source.choices, [&](const Json& value) {
    return std::ranges::find(*input.choices, value) != input.choices->end();
  });
}

}  // namespace orvia::gateway::flows
