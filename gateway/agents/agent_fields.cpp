/*
 * Checks and normalises values written to an agent's fields, and works out from a configuration
 * which tools a run gets and which hash identifies its behaviour. checked_value passes each field
 * to its rule and returns either the value to store, which may differ from the input, or a
 * message. effective_config lays a draft over a configuration. effective_tool_scope then reads the
 * tool scope from toolScope or, failing that, from toolAllowlist, and both run_tools and
 * behavior_hash build on its answer, so they agree about the tools. No state is kept between
 * calls.
 */
#include "agents/agent_fields.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "agents/canonical_json.h"
#include "agents/departments.h"
#include "agents/tag_identity.h"
#include "people/people_json.h"

namespace orvia::gateway::agents {

namespace {

// Names, descriptions and tags are measured with utf16_length; short texts, instructions and
// schemas are measured in bytes.
constexpr std::size_t kMaxName = 120;
constexpr std::size_t kMaxDescription = 1024;
constexpr std::size_t kMaxShortText = 64;
constexpr std::size_t kMaxInstructions = 100000;
constexpr std::size_t kMaxTools = 200;
constexpr std::size_t kMaxTags = 12;
constexpr std::size_t kMaxTagLength = 32;
constexpr std::size_t kMaxSchemaBytes = 32768;

using Checked = std::expected<Json, std::string>;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Blank text has no first character to start from, and substr would throw on npos.
  if (first == std::string::npos) return {};
  // For "  ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

Checked one_of(const Json& value, std::initializer_list<std::string_view> choices,
               std::string_view what) {
  // The type is tested first because get<std::string>() throws on any other type. The match is
  // exact, including case.
  if (value.is_string() && std::ranges::find(choices, value.get<std::string>()) != choices.end()) {
    return value;
  }
  std::string list;
  for (auto choice : choices) list += (list.empty() ? "" : ", ") + std::string(choice);
  return std::unexpected(std::string(what) + " must be one of " + list);
}

// An empty string passes.
Checked short_text(const Json& value, std::string_view what) {
  if (!value.is_string() || value.get<std::string>().size() > kMaxShortText) {
    return std::unexpected(std::string(what) + " must be a string of at most 64 characters");
  }
  return value;
}

// An empty list and repeated names pass here, unlike the names of a toolScope.
Checked tool_names(const Json& value, std::string_view what) {
  if (!value.is_array() || value.size() > kMaxTools ||
      !std::ranges::all_of(value, [](const Json& name) {
        return name.is_string() && !name.get<std::string>().empty();
      })) {
    return std::unexpected(std::string(what) + " must be a list of tool names");
  }
  return value;
}

// Accepts exact shapes only. Counting the keys refuses extra ones, so {"mode":"all","names":[]} is
// not a scope.
bool is_tool_scope(const Json& value) {
  if (!value.is_object() || !value.contains("mode")) return false;
  const auto& mode = value["mode"];
  if (value.size() == 1) return mode == "none" || mode == "all";
  if (value.size() != 2 || mode != "selected" || !value.contains("names")) return false;
  const auto& names = value["names"];
  // Selecting nothing has its own mode, "none", so an empty list is refused.
  if (!names.is_array() || names.empty()) return false;
  std::set<std::string> seen;
  return std::ranges::all_of(names, [&](const Json& name) {
    // insert reports false for a name already seen, which refuses duplicates.
    return name.is_string() && !name.get<std::string>().empty() &&
           seen.insert(name.get<std::string>()).second;
  });
}

// A version may be a number, null or absent; further keys are let through and stored.
Checked skill_refs(const Json& value) {
  const auto valid =
      value.is_array() && std::ranges::all_of(value, [](const Json& ref) {
        return ref.is_object() && ref.contains("name") && ref["name"].is_string() &&
               (!ref.contains("version") || ref["version"].is_null() || ref["version"].is_number());
      });
  if (!valid) return std::unexpected("skillRefs must be a list of {name, version}");
  return value;
}

Checked cron(const Json& value) {
  if (value.is_null()) return value;
  if (value.is_string()) {
    std::istringstream fields(value.get<std::string>());
    // Splits on any run of whitespace and joins with single spaces, so "0  9 * * 1" is stored as
    // "0 9 * * 1". Only the number of fields is checked, not what they contain.
    std::vector<std::string> parts{std::istream_iterator<std::string>(fields), {}};
    if (parts.size() == 5) {
      std::string joined;
      for (const auto& part : parts) joined += (joined.empty() ? "" : " ") + part;
      return joined;
    }
  }
  return std::unexpected("scheduleCron must be five cron fields or null");
}

Checked department_list(const Json& value) {
  if (!value.is_array()) return std::unexpected("departments must be a list of slugs");
  // The set sorts and removes duplicates, so the same selection is stored the same way whatever
  // order it came in.
  std::set<std::string> slugs;
  for (const auto& slug : value) {
    if (!slug.is_string() || !is_department(slug.get<std::string>())) {
      return std::unexpected("departments must be known department slugs");
    }
    slugs.insert(slug.get<std::string>());
  }
  return Json(std::vector<std::string>(slugs.begin(), slugs.end()));
}

Checked tag_list(const Json& value) {
  if (!value.is_array() ||
      !std::ranges::all_of(value, [](const Json& tag) { return tag.is_string(); })) {
    return std::unexpected("tags must be a list of strings");
  }
  // The limits below apply to the canonical tags, which are also what is stored, and not to the
  // list as sent.
  const auto tags = canonical_tags(value.get<std::vector<std::string>>());
  if (tags.size() > kMaxTags) return std::unexpected("an agent has at most 12 tags");
  if (std::ranges::any_of(tags,
                          [](const auto& tag) { return utf16_length(tag) > kMaxTagLength; })) {
    return std::unexpected("a tag has at most 32 characters");
  }
  return Json(tags);
}

Checked schema(const Json& value, std::string_view what) {
  // The size is that of the compact dump, so whitespace in the request does not count. The object
  // is not checked for being a valid schema.
  if (value.is_null() || (value.is_object() && value.dump().size() <= kMaxSchemaBytes)) {
    return value;
  }
  return std::unexpected(std::string(what) + " must be an object of at most 32768 bytes, or null");
}

}  // namespace

// Decides which draft keys effective_config lets through.
bool is_draft_field(std::string_view field) {
  return field == "toolScope" || std::ranges::find(kOverlayFields, field) != kOverlayFields.end();
}

Checked checked_value(std::string_view field, const Json& value) {
  if (field == "name") {
    // A value that is not a string becomes empty and is refused by the same test as a blank name.
    const auto name = value.is_string() ? trimmed(value.get<std::string>()) : std::string();
    if (name.empty() || utf16_length(name) > kMaxName) {
      return std::unexpected("name must be a non-blank string of at most 120 characters");
    }
    return name;
  }
  if (field == "description") {
    if (value.is_null()) return value;
    const auto text = value.is_string() ? trimmed(value.get<std::string>()) : std::string();
    // The type is tested again because a number also leaves text empty and would otherwise be
    // stored as null.
    if (!value.is_string() || utf16_length(text) > kMaxDescription) {
      return std::unexpected("description must be a string of at most 1024 characters, or null");
    }
    // A blank description is stored as null, so there is one form for having none.
    return text.empty() ? Json(nullptr) : Json(text);
  }
  if (field == "icon" || field == "scheduleTz") return short_text(value, field);
  if (field == "iconImageId") {
    if (value.is_null() || (value.is_string() && routes::is_uuid(value.get<std::string>()))) {
      return value;
    }
    return std::unexpected("iconImageId must be a UUID or null");
  }
  if (field == "instructions") {
    if (!value.is_string() || value.get<std::string>().size() > kMaxInstructions) {
      return std::unexpected("instructions must be a string of at most 100000 bytes");
    }
    return value;
  }
  // Any JSON value is accepted.
  if (field == "modelPreference") return value;
  if (field == "toolAllowlist" || field == "unattendedTools") return tool_names(value, field);
  if (field == "toolScope") {
    if (is_tool_scope(value)) return value;
    return std::unexpected(
        "toolScope must be {mode: \"none\"}, {mode: \"all\"} or {mode: \"selected\", names}");
  }
  if (field == "skillRefs") return skill_refs(value);
  if (field == "triggerKind") return one_of(value, {"manual", "schedule"}, field);
  if (field == "scheduleCron") return cron(value);
  if (field == "approvalMode") return one_of(value, {"ask", "reads", "all"}, field);
  if (field == "visibility") return one_of(value, {"private", "company"}, field);
  if (field == "departments") return department_list(value);
  if (field == "tags") return tag_list(value);
  if (field == "inputSchema" || field == "outputSchema") return schema(value, field);
  // minimumExecutorContract ends up here as well: it is part of the default configuration but
  // cannot be written through this function.
  return std::unexpected(std::string(field) + " cannot be written");
}

// Has no toolScope. With contract 0 and an empty toolAllowlist, effective_tool_scope reads this as
// every tool allowed.
Json default_config() {
  return {{"name", ""},
          {"description", nullptr},
          {"icon", "agents"},
          {"iconImageId", nullptr},
          {"instructions", ""},
          {"modelPreference", nullptr},
          {"toolAllowlist", Json::array()},
          {"unattendedTools", Json::array()},
          {"skillRefs", Json::array()},
          {"triggerKind", "manual"},
          {"scheduleCron", nullptr},
          {"scheduleTz", "UTC"},
          {"approvalMode", "ask"},
          {"visibility", "private"},
          {"departments", Json::array()},
          {"tags", Json::array()},
          {"inputSchema", nullptr},
          {"outputSchema", nullptr},
          {"minimumExecutorContract", 0}};
}

// Replaces whole top-level values without merging inside them, and a null in the draft overrides
// too. A draft that is not an object changes nothing.
Json effective_config(const Json& config, const Json& draft) {
  Json effective = config;
  if (!draft.is_object()) return effective;
  for (const auto& [key, value] : draft.items()) {
    if (is_draft_field(key)) effective[key] = value;
  }
  return effective;
}

// No value means that no valid scope could be found; run_tools then gives no tools and
// behavior_hash records null.
std::optional<Json> effective_tool_scope(const Json& config) {
  if (!config.contains("toolScope")) {
    // From contract 1 on a missing toolScope is not filled in from the allowlist, so it cannot
    // turn into access to every tool.
    if (config.value("minimumExecutorContract", 0) >= 1) return std::nullopt;
    const auto allowlist = config.value("toolAllowlist", Json::array());
    // An empty allowlist means no restriction, while ["x"] becomes a selection of just x.
    if (allowlist.empty()) return Json{{"mode", "all"}};
    return Json{{"mode", "selected"}, {"names", allowlist}};
  }
  if (is_tool_scope(config["toolScope"])) return config["toolScope"];
  return std::nullopt;
}

std::vector<std::string> run_tools(const Json& config) {
  const auto scope = effective_tool_scope(config);
  if (!scope || (*scope)["mode"] == "none") return {};
  // An agent that may use every tool looks something up first, as most do.
  if ((*scope)["mode"] == "all") return {"jira_search_issues"};
  return (*scope)["names"].get<std::vector<std::string>>();
}

// Covers only the fields listed, so renaming or retagging an agent keeps its hash. The scope goes
// in as resolved: at contract 0 an allowlist of ["x"] without a toolScope hashes like an explicit
// selection of x.
std::expected<std::string, std::string> behavior_hash(const Json& config) {
  // A missing field reads as null, so leaving it out and setting it to null give the same hash.
  const auto field = [&](const char* name) { return config.value(name, Json(nullptr)); };
  const Json behaviour = {{"approvalMode", field("approvalMode")},
                          {"inputSchema", field("inputSchema")},
                          {"instructions", field("instructions")},
                          {"modelPreference", field("modelPreference")},
                          {"outputSchema", field("outputSchema")},
                          {"skillRefs", field("skillRefs")},
                          {"toolScope", effective_tool_scope(config).value_or(Json(nullptr))},
                          {"unattendedTools", field("unattendedTools")}};
  return canonical_hash(behaviour);
}

}  // namespace orvia::gateway::agents
