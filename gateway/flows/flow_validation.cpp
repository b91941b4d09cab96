/*
 * Decides whether a flow can be published and whether given input values fit its schema.
 * publish_issues checks the trigger, then the definition, then orders the steps with linear_chain
 * and walks them so that a binding can refer just to steps before its own. Problems are gathered
 * in an IssueList instead of stopping at the first, except where the later checks would have
 * nothing sound to read. linear_chain and input_value_issues also serve start_flow_run, which
 * checks again what it is about to run.
 */
#include "flows/flow_validation.h"

#include <date/date.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "people/people_json.h"
#include "schedules/next_run.h"

namespace orvia::gateway::flows {

namespace {

constexpr std::size_t kMaxNodeId = 120;
constexpr std::size_t kMaxCron = 200;
// Cap on a text value whose format is not date, applied on top of the field's own maxLength.
constexpr std::size_t kMaxReferenceLength = 256;

bool is_node_id(const Json& value) {
  return value.is_string() && !value.get<std::string>().empty() &&
         value.get<std::string>().size() <= kMaxNodeId;
}

// The index is the place in the nodes list as sent, not the position on the chain, so the field
// path leads back to the right entry.
std::string node_field(std::size_t index) { return "nodes." + std::to_string(index); }

// YYYY-MM-DD naming a day the calendar has.
bool is_calendar_date(const std::string& text) {
  // The form admits digits alone and at most four of them, so the stoi calls below can neither
  // throw nor overflow.
  static const std::regex form("^([0-9]{4})-([0-9]{2})-([0-9]{2})$");
  std::smatch parts;
  if (!std::regex_match(text, parts, form)) return false;
  const date::year_month_day day{date::year{std::stoi(parts[1])},
                                 date::month{static_cast<unsigned>(std::stoi(parts[2]))},
                                 date::day{static_cast<unsigned>(std::stoi(parts[3]))}};
  // Refuses dates that have the right form but do not exist: 2023-02-29 fails here, 2024-02-29
  // passes.
  return day.ok();
}

// Counts the parts between whitespace: "0 9 * * 1" gives 5 and passes, "0 9 * *" gives 4 and does
// not. What the parts say is not judged here.
bool is_five_field_cron(const std::string& cron) {
  if (cron.empty() || cron.size() > kMaxCron) return false;
  std::istringstream in(cron);
  std::string part;
  int fields = 0;
  while (in >> part) ++fields;
  return fields == 5;
}

// Collects issues in the order found and drops those beyond kMaxIssues, which bounds the answer
// for a very broken definition. take moves the list out, so it is the last call on it.
class IssueList {
 public:
  void add(std::string code, std::string field, std::string message,
           std::optional<std::string> node_id = std::nullopt) {
    if (issues_.size() < kMaxIssues) {
      issues_.push_back(
          {std::move(code), std::move(field), std::move(message), std::move(node_id)});
    }
  }
  std::vector<Issue> take() { return std::move(issues_); }

 private:
  std::vector<Issue> issues_;
};

// Where an output binding may point: the steps before this one on the chain, with their outputs.
using EarlierOutputs = std::map<std::string, const Fields*, std::less<>>;

// Checks one binding of a step against the input it feeds and adds at most one issue. The kinds
// match those step_inputs resolves when the step starts; a binding that is not an object has no
// kind and falls through to the last refusal.
void check_binding(IssueList& issues, const std::string& node_id, const std::string& field,
                   const Field& input, const Json& binding, const Fields& flow_inputs,
                   const EarlierOutputs& earlier) {
  const auto kind = binding.is_object() ? binding.value("kind", "") : "";
  const auto refused = [&](std::string message) {
    issues.add("invalid_binding", field, std::move(message), node_id);
  };
  // Exactly one name is accepted because step_inputs looks at the first path element alone; a
  // longer path would otherwise be cut short at run time.
  const auto one_name = [&](const Json& path) -> std::optional<std::string> {
    if (!path.is_array() || path.size() != 1 || !path[0].is_string()) return std::nullopt;
    return path[0].get<std::string>();
  };
  if (kind == "literal") {
    const auto value = binding.value("value", Json());
    // Fixed text can feed text inputs alone, so a number or boolean input has no literal form.
    if (input.type != "string" || !value.is_string()) return refused("Enter text for this input.");
    const auto text = value.get<std::string>();
    // Length is counted in UTF-8 bytes, so a letter with an accent takes two.
    if (text.size() > static_cast<std::size_t>(input.max_length)) {
      return refused("This text is longer than the input accepts.");
    }
    if (input.choices && std::ranges::find(*input.choices, value) == input.choices->end()) {
      return refused("This text is not one of the input's choices.");
    }
    return;
  }
  if (kind == "input") {
    const auto name = one_name(binding.value("path", Json()));
    const auto source = name ? flow_inputs.find(*name) : flow_inputs.end();
    if (source == flow_inputs.end()) return refused("Choose an automation input for this input.");
    // A flow input that exists but does not fit gets its own code, which tells a wrong choice from
    // a missing one.
    if (!compatible(source->second, input)) {
      issues.add("incompatible_binding", field,
                 "This automation input does not fit the step's input.", node_id);
    }
    return;
  }
  if (kind == "output") {
    const auto from = binding.value("nodeId", Json());
    // The map holds the steps before this one, so a reference to the step itself or to a later one
    // is refused like an unknown id.
    const auto step = from.is_string() ? earlier.find(from.get<std::string>()) : earlier.end();
    const auto name = one_name(binding.value("path", Json()));
    if (step == earlier.end() || !name) return refused("Choose an output of an earlier step.");
    if (!step->second) return;  // that step's revision is unavailable: reported there
    const auto source = step->second->find(*name);
    if (source == step->second->end()) return refused("Choose an output of an earlier step.");
    if (!compatible(source->second, input)) {
      issues.add("incompatible_binding", field,
                 "This earlier output does not fit the step's input.", node_id);
    }
    return;
  }
  refused("Choose where this input comes from.");
}

// A manual trigger needs nothing more. For a schedule the cron, zone and inputs are checked
// independently, so one call can report three issues.
void check_trigger(IssueList& issues, const Json& trigger) {
  const auto kind = trigger.is_object() ? trigger.value("kind", "") : "";
  if (kind == "manual") return;
  if (kind != "schedule") {
    return issues.add("invalid_schedule", "trigger.kind", "Choose how this automation starts.");
  }
  const auto cron = trigger.value("cron", Json());
  if (!cron.is_string() || !is_five_field_cron(cron.get<std::string>())) {
    issues.add("invalid_schedule", "trigger.cron", "Choose when this automation runs.");
  }
  const auto zone = trigger.value("timezone", Json());
  if (!zone.is_string() || !schedules::is_known_zone(zone.get<std::string>())) {
    issues.add("invalid_schedule", "trigger.timezone", "Choose a time zone for the schedule.");
  }
  // Here the inputs just have to be an object; start_flow_run compares their values with the
  // flow's schema when the schedule comes due.
  if (!trigger.value("inputs", Json()).is_object()) {
    issues.add("invalid_schedule", "trigger.inputs", "The schedule inputs could not be read.");
  }
}

}  // namespace

Json issues_json(const std::vector<Issue>& issues) {
  Json out = Json::array();
  for (const auto& issue : issues) {
    Json item = {{"code", issue.code}, {"field", issue.field}, {"message", issue.message}};
    // Issues about the trigger or the definition as a whole belong to no step and carry no nodeId.
    if (issue.node_id) item["nodeId"] = *issue.node_id;
    out.push_back(std::move(item));
  }
  return out;
}

// Returns the node ids in running order, or nullopt unless the steps form a single line from the
// entry node. The nodes list itself may be in another order. N steps need N-1 edges, and a step
// may have at most one edge in and one out.
std::optional<std::vector<std::string>> linear_chain(const Json& definition) {
  if (!definition.is_object()) return std::nullopt;
  const auto nodes = definition.value("nodes", Json());
  const auto edges = definition.value("edges", Json());
  // The empty test has to come before the edge count: with no nodes, size() - 1 would wrap round
  // to a huge number.
  if (!nodes.is_array() || nodes.empty() || nodes.size() > kMaxSteps || !edges.is_array() ||
      edges.size() != nodes.size() - 1) {
    return std::nullopt;
  }
  std::set<std::string, std::less<>> ids;
  for (const auto& node : nodes) {
    if (!node.is_object() || node.value("kind", "") != "agent") return std::nullopt;
    const auto id = node.value("id", Json());
    // Ids must be unique, since edges, bindings and stored steps refer to nodes by id.
    if (!is_node_id(id) || !ids.insert(id.get<std::string>()).second) return std::nullopt;
  }
  std::map<std::string, std::string, std::less<>> next;
  std::set<std::string, std::less<>> has_incoming;
  for (const auto& edge : edges) {
    if (!edge.is_object() || edge.value("port", "") != "next") return std::nullopt;
    const auto from = edge.value("from", Json());
    const auto to = edge.value("to", Json());
    if (!from.is_string() || !to.is_string() || !ids.contains(from.get<std::string>()) ||
        !ids.contains(to.get<std::string>())) {
      return std::nullopt;
    }
    // emplace and insert report false for a key already present, which here means a second edge
    // out of a step or a second one into it.
    if (!next.emplace(from.get<std::string>(), to.get<std::string>()).second ||
        !has_incoming.insert(to.get<std::string>()).second) {
      return std::nullopt;
    }
  }
  const auto entry = definition.value("entryNodeId", Json());
  if (!entry.is_string() || !ids.contains(entry.get<std::string>())) return std::nullopt;
  std::vector<std::string> order{entry.get<std::string>()};
  std::set<std::string, std::less<>> seen{order.front()};
  for (auto step = next.find(order.back()); step != next.end(); step = next.find(order.back())) {
    // Ends the walk on a loop. With nodes A, B, C and edges A to B and B to A, the walk from A
    // comes back to A and is refused; without this test it would not end.
    if (!seen.insert(step->second).second) return std::nullopt;
    order.push_back(step->second);
  }
  // Catches steps the walk did not reach. For A to B to C with B as the entry, the order is B, C:
  // 2 steps out of 3.
  if (order.size() != nodes.size()) return std::nullopt;
  return order;
}

// An empty result means no problem was found. The trigger is checked ahead of the early returns,
// so its issues are reported even for a flow without steps.
std::vector<Issue> publish_issues(const Json& definition, const Json& trigger,
                                  const RevisionLookup& revisions) {
  IssueList issues;
  check_trigger(issues, trigger);
  if (definition.is_null()) {
    issues.add("empty_flow", "definition", "Add at least one agent step before publishing.");
    return issues.take();
  }
  if (!definition.is_object() || definition.value("schemaVersion", Json()) != 1) {
    issues.add("invalid_definition", "definition", "This automation's steps could not be read.");
    return issues.take();
  }
  // An unreadable input schema does not stop the checks: the chain and the pinned revisions can
  // still be judged, and just the bindings are skipped.
  const auto flow_inputs = read_fields(definition.value("inputSchema", Json()), kMaxFlowInputs);
  if (!flow_inputs) {
    issues.add("invalid_input_schema", "definition.inputSchema",
               "The automation inputs could not be read.");
  }
  const auto chain = linear_chain(definition);
  if (!chain) {
    // Stops here because the loop below needs an order to know which steps come earlier.
    issues.add("not_linear_chain", "edges",
               "Steps must form a single line of 1 to 31 agent steps.");
    return issues.take();
  }
  // Maps an id to its list index and node. The pointers lead into the caller's definition, which
  // outlives this call, and linear_chain has already made sure that the list and its ids are
  // there.
  std::map<std::string, std::pair<std::size_t, const Json*>, std::less<>> nodes;
  const auto& node_list = definition["nodes"];
  for (std::size_t index = 0; index < node_list.size(); ++index) {
    nodes.emplace(node_list[index]["id"].get<std::string>(), std::pair{index, &node_list[index]});
  }
  std::vector<std::optional<PinnedRevision>> pinned;
  // Needed for more than speed: earlier keeps pointers to the outputs inside this vector, and
  // growing it during the loop would move them and leave those pointers dangling.
  pinned.reserve(chain->size());
  EarlierOutputs earlier;
  for (const auto& id : *chain) {
    const auto [index, node] = nodes.at(id);
    const auto revision_id = node->value("revisionId", Json());
    // An id that is missing or not a UUID is not looked up and is reported like a revision that
    // was not found.
    auto& revision = pinned.emplace_back(revision_id.is_string() &&
                                                 routes::is_uuid(revision_id.get<std::string>())
                                             ? revisions(revision_id.get<std::string>())
                                             : std::nullopt);
    if (!revision) {
      issues.add("revision_unavailable", node_field(index) + ".revisionId",
                 "This published agent revision is unavailable.", id);
    }
    const auto inputs = node->value("inputs", Json::object());
    if (!inputs.is_object()) {
      issues.add("invalid_binding", node_field(index) + ".inputs",
                 "This step's inputs could not be read.", id);
    } else if (revision && flow_inputs) {
      // Reached just when both the agent's inputs and the flow's inputs are known; otherwise the
      // cause has been reported and binding issues would merely follow from it.
      for (const auto& [name, binding] : inputs.items()) {
        const auto field = node_field(index) + ".inputs." + name;
        const auto input = revision->inputs.find(name);
        if (input == revision->inputs.end()) {
          issues.add("unknown_input", field, "This agent has no input named " + name + ".", id);
        } else {
          check_binding(issues, id, field, input->second, binding, *flow_inputs, earlier);
        }
      }
      for (const auto& [name, input] : revision->inputs) {
        // Having a binding is enough here; whether it fits was judged in the loop above.
        if (input.required && !inputs.contains(name)) {
          issues.add("missing_input", node_field(index) + ".inputs." + name,
                     "Bind the required input " + name + ".", id);
        }
      }
    }
    // Added after the step's own checks, so it cannot feed itself. The null pointer marks a step
    // whose outputs are unknown, so later bindings to it raise no second issue.
    earlier.emplace(id, revision ? &revision->outputs : nullptr);
  }
  return issues.take();
}

// Checks the values given for a run, with at most one issue per known input. The field argument
// prefixes the paths: with "inputs", a problem with title is reported at inputs.title.
std::vector<Issue> input_value_issues(const Fields& inputs, const Json& values,
                                      const std::string& field) {
  IssueList issues;
  if (!values.is_object()) {
    issues.add("invalid_inputs", field, "The inputs could not be read.");
    return issues.take();
  }
  for (const auto& [name, value] : values.items()) {
    if (!inputs.contains(name)) {
      issues.add("unknown_input", field + "." + name, "There is no input named " + name + ".");
    }
  }
  for (const auto& [name, input] : inputs) {
    const auto where = field + "." + name;
    const auto value = values.find(name);
    // A null value counts as not given, so it is accepted for an optional input and reported as
    // missing for a required one.
    if (value == values.end() || value->is_null()) {
      if (input.required) issues.add("missing_input", where, "Enter a value for " + name + ".");
      continue;
    }
    const bool typed = input.type == "string"   ? value->is_string()
                       : input.type == "number" ? value->is_number()
                                                : value->is_boolean();
    if (!typed) {
      issues.add("invalid_input", where, "This value is not a " + input.type + ".");
      continue;
    }
    // Choices are compared as JSON values, so the number 1.0 matches a listed 1.
    if (input.choices && std::ranges::find(*input.choices, *value) == input.choices->end()) {
      issues.add("invalid_input", where, "Choose one of the listed values.");
      continue;
    }
    // Length and format apply to text alone, so numbers and booleans are done here.
    if (!value->is_string()) continue;
    const auto text = value->get<std::string>();
    // A person value of 300 bytes is refused by the cap of 256 even where the input allows 3000,
    // while a date must exist in the calendar. Required text with choices is exempt from the empty
    // test below because it has already matched a listed choice.
    const bool fits =
        text.size() <= static_cast<std::size_t>(input.max_length) &&
        (!input.format ||
         (*input.format == "date" ? is_calendar_date(text) : text.size() <= kMaxReferenceLength));
    // An empty text stands for "not given": refused where a value or a format is needed.
    if (!fits || (text.empty() && (input.format || (input.required && !input.choices)))) {
      issues.add("invalid_input", where, "This value does not fit the input.");
    }
  }
  return issues.take();
}

}  // namespace orvia::gateway::flows
