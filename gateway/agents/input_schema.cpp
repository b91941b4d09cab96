/*
 * Reduces a JSON schema to a small set of property shapes, then checks inputs against the reduced
 * form. readable_schema has to run first, because input_errors reads the type, properties and
 * required list without testing that they exist. One property of another shape refuses the whole
 * schema, while a bad entry in the required list is just left out. Checking does not stop at the
 * first bad field: it gathers at most one error for each.
 */
#include "agents/input_schema.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>

#include "agents/tag_identity.h"

namespace orvia::gateway::agents {

namespace {

// Both limits are compared with utf16_length, not with the byte count.
constexpr std::int64_t kDefaultMaxLength = 3000;
constexpr std::int64_t kFormattedMaxLength = 256;

bool is_format(const Json& value) {
  return value == "date" || value == "person" || value == "channel" || value == "record-reference";
}

// A readable property, or nothing. `is_choice` checks each enum value against the type; only
// strings may carry maxLength and format.
std::optional<Json> property(const Json& in, bool is_string,
                             const std::function<bool(const Json&)>& is_choice) {
  // Reading a key from a const value requires that it exists, which readable_property has checked.
  // The type is written first and the loop skips it.
  Json out = {{"type", in["type"]}};
  for (const auto& [key, value] : in.items()) {
    if (key == "type") continue;
    if (key == "enum") {
      // An empty enum is refused, as no value could ever match it.
      if (!value.is_array() || value.empty() || !std::ranges::all_of(value, is_choice)) {
        return std::nullopt;
      }
    } else if (key == "description") {
      if (!value.is_string() || value.get<std::string>().empty()) return std::nullopt;
    } else if (key == "maxLength" && is_string) {
      // 10 is accepted, while 10.0 or "10" refuses the property and with it the schema.
      if (!value.is_number_integer()) return std::nullopt;
    } else if (key == "format" && is_string) {
      if (!is_format(value)) return std::nullopt;
    } else {
      // Any other key, or a maxLength or format on a number or boolean, refuses the property, so
      // no rule is dropped silently.
      return std::nullopt;
    }
    out[key] = value;
  }
  return out;
}

// The type must be one plain name; a list such as ["string", "null"] matches no branch and gives
// nothing.
std::optional<Json> readable_property(const Json& in) {
  if (!in.is_object() || !in.contains("type")) return std::nullopt;
  const auto& type = in["type"];
  if (type == "string") {
    return property(in, true, [](const Json& v) { return v.is_string(); });
  }
  if (type == "number") {
    return property(in, false,
                    [](const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); });
  }
  if (type == "boolean") return property(in, false, [](const Json& v) { return v.is_boolean(); });
  return std::nullopt;
}

// The length test comes first so that the fixed positions exist, and the digit test keeps stoi and
// stoul from throwing. The calendar check then refuses 2025-02-29 but accepts 2024-02-29.
bool is_real_date(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const std::chrono::year_month_day day{std::chrono::year(std::stoi(text.substr(0, 4))),
                                        std::chrono::month(std::stoul(text.substr(5, 2))),
                                        std::chrono::day(std::stoul(text.substr(8, 2)))};
  return day.ok();
}

bool in_enum(const Json& property, const Json& value) {
  if (!property.contains("enum")) return true;
  return std::ranges::any_of(property["enum"], [&](const Json& choice) {
    // Numbers are compared as doubles, so an input of 1.0 matches a choice of 1.
    return choice.is_number() && value.is_number() ? choice.get<double>() == value.get<double>()
                                                   : choice == value;
  });
}

// Reports the first problem only, in the order type, length, enum, date. The type must be tested
// first, since the later steps read the value as that type.
std::optional<std::string> value_error(const Json& property, const Json& value) {
  const auto& type = property["type"];
  if (type == "boolean") {
    if (!value.is_boolean()) return "wrong type";
    return in_enum(property, value) ? std::nullopt
                                    : std::optional<std::string>("not one of the allowed values");
  }
  if (type == "number") {
    if (!value.is_number()) return "wrong type";
    return in_enum(property, value) ? std::nullopt
                                    : std::optional<std::string>("not one of the allowed values");
  }
  if (!value.is_string()) return "wrong type";
  const auto& text = value.get_ref<const std::string&>();
  const bool formatted = property.contains("format");
  // A format sets the limit to 256 whatever maxLength says. Without one, a maxLength of 120 gives
  // 120, and no maxLength gives 3000.
  const auto limit =
      formatted ? kFormattedMaxLength : property.value("maxLength", kDefaultMaxLength);
  // std::cmp_greater compares by value even if one side is signed and the other is not.
  if (std::cmp_greater(utf16_length(text), limit)) return "too long";
  if (!in_enum(property, value)) return "not one of the allowed values";
  // Only dates have their form checked here; the other formats pass as text within the limit.
  if (property.value("format", "") == "date" && !is_real_date(text)) return "bad format";
  return std::nullopt;
}

}  // namespace

std::optional<Json> readable_schema(const Json& schema) {
  if (!schema.is_object() || !schema.contains("properties") || !schema["properties"].is_object()) {
    return std::nullopt;
  }
  Json properties = Json::object();
  for (const auto& [name, in] : schema["properties"].items()) {
    auto readable = readable_property(in);
    if (!readable) return std::nullopt;
    properties[name] = std::move(*readable);
  }
  Json required = Json::array();
  if (schema.contains("required") && schema["required"].is_array()) {
    // input_errors walks the properties, so a required name that is not one of them could never be
    // reported; such names are left out. A missing or non-array list makes every property
    // optional.
    for (const auto& name : schema["required"]) {
      if (name.is_string() && properties.contains(name.get<std::string>()))
        required.push_back(name);
    }
  }
  return Json{{"type", "object"},
              {"properties", std::move(properties)},
              {"required", std::move(required)},
              {"additionalProperties", false}};
}

// With account and depth required and depth limited to short or full, the inputs {"depth":
// "medium", "x": 1} give account "required", depth "not one of the allowed values" and x "invalid
// value".
std::vector<FieldError> input_errors(const Json& readable, const Json& inputs) {
  std::vector<FieldError> errors;
  const auto required = readable["required"].get<std::set<std::string>>();
  for (const auto& [name, property] : readable["properties"].items()) {
    // An explicit null counts as missing: an error for a required field, fine for an optional one.
    if (!inputs.contains(name) || inputs[name].is_null()) {
      if (required.contains(name)) errors.push_back({name, "required"});
      continue;
    }
    if (auto problem = value_error(property, inputs[name])) errors.push_back({name, *problem});
  }
  for (const auto& [name, _] : inputs.items()) {
    if (!readable["properties"].contains(name)) errors.push_back({name, "invalid value"});
  }
  return errors;
}

// No errors gives an empty array, not null.
Json field_errors_json(const std::vector<FieldError>& errors) {
  Json out = Json::array();
  for (const auto& error : errors)
    out.push_back({{"field", error.field}, {"message", error.message}});
  return out;
}

}  // namespace orvia::gateway::agents
