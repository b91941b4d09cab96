/*
 * Tests the rules for publishing a flow and for filling its inputs. Small builders assemble flow
 * definitions as JSON, and tables of cases pass them, or hand-made fields and values, to the
 * validators; a failing row prints its name or its JSON. Publishing is tested against a lookup
 * defined here, which stands where the database-backed one would be, so no store is needed. Issues
 * are compared by place, and for publishing also by code and step, while message texts are left
 * out and can be reworded freely.
 */
#include "flows/flow_validation.h"

#include <gtest/gtest.h>

namespace orvia::gateway::flows {
namespace {

// lookup() below resolves these two ids and no others, so a test that needs a missing revision can
// use another id.
const char* kRevisionA = "6a0b9f40-1111-4c7a-9e21-000000000001";
const char* kRevisionB = "6a0b9f40-1111-4c7a-9e21-000000000002";

// The defaults give a step on revision A with nothing bound. That is enough for the chain tests,
// but publishing such a step reports a missing `topic`, which revision A requires.
Json step(const std::string& id, const std::string& revision = kRevisionA,
          Json inputs = Json::object()) {
  // Each inner pair starts with a string, so the JSON library reads the outer braces as an object
  // and not as an array of arrays.
  return {{"id", id}, {"kind", "agent"}, {"revisionId", revision}, {"inputs", std::move(inputs)}};
}

// The port defaults to "next" because a chain accepts no other; the "error" case passes its own.
Json edge(const std::string& from, const std::string& to, const std::string& port = "next") {
  return {{"from", from}, {"to", to}, {"port", port}};
}

// The entry defaults to "a", so a case whose first step has another id must name it. The empty
// default schema declares no flow inputs.
Json definition(Json nodes, Json edges, const std::string& entry = "a",
                Json input_schema = Json::object()) {
  return {{"schemaVersion", 1},
          {"entryNodeId", entry},
          {"inputSchema", std::move(input_schema)},
          {"nodes", std::move(nodes)},
          {"edges", std::move(edges)}};
}

// Builds n0, n1 and so on, joined in order: 31 steps get 30 edges, the last from n29 to n30. The
// test on `i` leaves the first step without an incoming edge and keeps `i - 1` from wrapping round
// at zero.
Json many_steps(std::size_t count) {
  Json nodes = Json::array();
  Json edges = Json::array();
  for (std::size_t i = 0; i < count; ++i) {
    nodes.push_back(step("n" + std::to_string(i)));
    if (i > 0) edges.push_back(edge("n" + std::to_string(i - 1), "n" + std::to_string(i)));
  }
  return definition(nodes, edges, "n0");
}

// Each refused row breaks the chain in its own way. The cycle row matters most: three steps with
// two edges, b to c and c to b, satisfy the edge count and the limit of one edge in and out, so it
// takes the walk from a, which ends after one of three steps, to refuse it.
TEST(LinearChain, AcceptsOnlyOneConnectedLineOfAgentSteps) {
  const auto a = step("a");
  const auto b = step("b");
  const auto c = step("c");
  std::vector<std::string> thirty_one;
  for (int i = 0; i < 31; ++i) thirty_one.push_back("n" + std::to_string(i));
  struct Case {
    const char* name;
    Json definition;
    std::optional<std::vector<std::string>> order;
  };
  // In the out-of-order row the steps are listed c, a, b, yet a, b, c is expected: the edges set
  // the order, not the position in the array.
  const std::vector<Case> cases = {
      {"one step", definition({a}, Json::array()), std::vector<std::string>{"a"}},
      {"listed out of order", definition({c, a, b}, {edge("b", "c"), edge("a", "b")}),
       std::vector<std::string>{"a", "b", "c"}},
      {"31 steps", many_steps(31), thirty_one},
      {"32 steps", many_steps(32), std::nullopt},
      {"no steps", definition(Json::array(), Json::array()), std::nullopt},
      {"a branch", definition({a, b, c}, {edge("a", "b"), edge("a", "c")}), std::nullopt},
      {"a merge", definition({a, b, c}, {edge("a", "c"), edge("b", "c")}), std::nullopt},
      {"a cycle behind the entry", definition({a, b, c}, {edge("b", "c"), edge("c", "b")}),
       std::nullopt},
      {"an unreachable step", definition({a, b, c}, {edge("a", "b")}), std::nullopt},
      {"an edge other than next", definition({a, b}, {edge("a", "b", "error")}), std::nullopt},
      {"an edge to nowhere", definition({a, b}, {edge("a", "z")}), std::nullopt},
      {"a duplicate id", definition({a, a}, {edge("a", "a")}), std::nullopt},
      {"an entry that is not a step", definition({a}, Json::array(), "z"), std::nullopt},
      {"a step of another kind", definition({{{"id", "a"}, {"kind", "tool"}}}, Json::array()),
       std::nullopt},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(linear_chain(item.definition), item.order) << item.name;
  }
}

// The members are filled by position: type, maximum length, format, choices, required. The closing
// false makes the field optional.
Field text(int max_length = kDefaultMaxLength, std::optional<std::string> format = std::nullopt,
           std::optional<std::vector<Json>> choices = std::nullopt) {
  return {"string", max_length, std::move(format), std::move(choices), false};
}

Field of_type(std::string type) { return {std::move(type), kDefaultMaxLength, {}, {}, false}; }

// The check has a direction: whatever the source may produce must be acceptable to the input. So
// 200 characters fit into 3000 but not the reverse, and a dated text may feed a plain one while a
// plain text may not feed a date.
TEST(Compatibility, SourceMustFitTheStepInput) {
  struct Case {
    const char* name;
    Field source;
    Field input;
    bool compatible;
  };
  // For choices the source's set must lie within the input's: {a} fits {a, b}, while {a, c} fails
  // because of c, and a source without choices fails because it could give any text.
  const std::vector<Case> cases = {
      {"text into text", text(), text(), true},
      {"shorter into longer", text(200), text(3000), true},
      {"3000 into 200", text(3000), text(200), false},
      {"a number", of_type("number"), text(), false},
      {"format the input wants", text(256, "person"), text(256, "person"), true},
      {"another format", text(256, "channel"), text(256, "person"), false},
      {"no format where one is wanted", text(256), text(256, "date"), false},
      {"a format where none is wanted", text(256, "date"), text(256), true},
      {"no enum where one is wanted", text(), text(kDefaultMaxLength, std::nullopt, {{"a", "b"}}),
       false},
      {"an enum inside the input's", text(kDefaultMaxLength, std::nullopt, {{"a"}}),
       text(kDefaultMaxLength, std::nullopt, {{"a", "b"}}), true},
      {"an enum with a value the input lacks", text(kDefaultMaxLength, std::nullopt, {{"a", "c"}}),
       text(kDefaultMaxLength, std::nullopt, {{"a", "b"}}), false},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(compatible(item.source, item.input), item.compatible) << item.name;
  }
}

TEST(ReadFields, RefusesAnythingButFlatTypedProperties) {
  const Json good = {
      {"type", "object"},
      {"properties",
       {{"topic", {{"type", "string"}, {"maxLength", 200}}}, {"count", {{"type", "number"}}}}},
      {"required", {"topic"}},
      {"additionalProperties", false}};
  const auto fields = read_fields(good, 25);
  ASSERT_TRUE(fields);
  EXPECT_TRUE(fields->at("topic").required);
  EXPECT_EQ(fields->at("topic").max_length, 200);
  EXPECT_FALSE(fields->at("count").required);
  // An empty schema means no fields, which is a success and differs from the nullopt of a refused
  // schema. The definitions built above depend on this for their default input schema.
  EXPECT_EQ(read_fields(Json::object(), 25), Fields{});

  // Copies the good schema and sets one place in it, adding the member if it is absent, so each
  // refusal below can be traced to that single change.
  const auto with = [&](const char* pointer, Json value) {
    Json schema = good;
    schema[Json::json_pointer(pointer)] = std::move(value);
    return schema;
  };
  for (const auto& bad :
       {with("/properties/__proto__", {{"type", "string"}}),
        with("/properties/constructor", {{"type", "string"}}),
        with("/properties/9lives", {{"type", "string"}}),
        with("/properties/nested", {{"type", "object"}}), with("/properties/topic/maxLength", 3001),
        with("/properties/topic/format", "email"), with("/properties/count/enum", {"one"}),
        with("/properties/topic/pattern", ".*"), with("/required", {"missing"}),
        with("/additionalProperties", true), with("/type", "array")}) {
    EXPECT_FALSE(read_fields(bad, 25)) << bad.dump();
  }
  // The schema has two properties, topic and count, so a limit of one refuses what a limit of 25
  // accepted.
  EXPECT_FALSE(read_fields(good, 1)) << "more properties than allowed";
}

// Agent A takes a required `topic` (≤ 200) and gives `summary` (≤ 200); B takes `brief`.
std::optional<PinnedRevision> lookup(const std::string& id) {
  // `topic` is written out in full because text() cannot mark a field as required.
  if (id == kRevisionA) {
    return PinnedRevision{
        "Researcher", {{"topic", {"string", 200, {}, {}, true}}}, {{"summary", text(200)}}};
  }
  if (id == kRevisionB) return PinnedRevision{"Writer", {{"brief", text(3000)}}, {}};
  return std::nullopt;
}

const Json kManual = {{"kind", "manual"}};

// Reduces each issue to "code field" and its step id, for example "missing_input
// nodes.0.inputs.topic" with "a". Order and number are kept, so an extra or repeated issue fails
// the comparison too.
std::vector<std::pair<std::string, std::optional<std::string>>> codes(
    const std::vector<Issue>& issues) {
  std::vector<std::pair<std::string, std::optional<std::string>>> out;
  for (const auto& issue : issues) out.emplace_back(issue.code + " " + issue.field, issue.node_id);
  return out;
}

TEST(PublishIssues, NameTheStepAndTheBindingAtFault) {
  // `topic` has no maxLength here and so takes the default. The row on the overlong automation
  // input needs that default to be above the 200 characters revision A accepts.
  const Json topic_input = {{"type", "object"},
                            {"properties", {{"topic", {{"type", "string"}}}}},
                            {"required", {"topic"}},
                            {"additionalProperties", false}};
  const Json literal = {{"kind", "literal"}, {"value", "rivers"}};
  const Json from_summary = {{"kind", "output"}, {"nodeId", "a"}, {"path", {"summary"}}};
  const Json from_input = {{"kind", "input"}, {"path", {"topic"}}};
  using Codes = std::vector<std::pair<std::string, std::optional<std::string>>>;
  struct Case {
    const char* name;
    Json definition;
    Json trigger;
    Codes issues;
  };
  // The number in a field is the step's place in the array, not in the chain. The branch row
  // expects a single issue although none of its steps binds the required `topic`: bindings are not
  // reported until the steps form a chain.
  const std::vector<Case> cases = {
      {"a complete chain",
       definition({step("a", kRevisionA, {{"topic", literal}}),
                   step("b", kRevisionB, {{"brief", from_summary}})},
                  {edge("a", "b")}),
       kManual,
       {}},
      {"no steps", nullptr, kManual, {{"empty_flow definition", std::nullopt}}},
      {"a required input left unbound",
       definition({step("a")}, Json::array()),
       kManual,
       {{"missing_input nodes.0.inputs.topic", "a"}}},
      {"a revision that is not there",
       definition({step("a", "6a0b9f40-1111-4c7a-9e21-00000000ffff")}, Json::array()),
       kManual,
       {{"revision_unavailable nodes.0.revisionId", "a"}}},
      {"an output of a later step",
       definition({step("b", kRevisionB, {{"brief", from_summary}}),
                   step("a", kRevisionA, {{"topic", literal}})},
                  {edge("b", "a")}, "b"),
       kManual,
       {{"invalid_binding nodes.0.inputs.brief", "b"}}},
      {"an automation input longer than the step takes",
       definition({step("a", kRevisionA, {{"topic", from_input}})}, Json::array(), "a",
                  topic_input),
       kManual,
       {{"incompatible_binding nodes.0.inputs.topic", "a"}}},
      {"an input the agent does not have",
       definition({step("a", kRevisionA, {{"topic", literal}, {"tone", literal}})}, Json::array()),
       kManual,
       {{"unknown_input nodes.0.inputs.tone", "a"}}},
      {"a branch",
       definition({step("a"), step("b"), step("c")}, {edge("a", "b"), edge("a", "c")}),
       kManual,
       {{"not_linear_chain edges", std::nullopt}}},
      {"a schedule in an unknown zone",
       definition({step("a", kRevisionA, {{"topic", literal}})}, Json::array()),
       {{"kind", "schedule"},
        {"cron", "30 7 * * 1-5"},
        {"timezone", "Mars/Base"},
        {"inputs", Json::object()}},
       {{"invalid_schedule trigger.timezone", std::nullopt}}},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(codes(publish_issues(item.definition, item.trigger, lookup)), item.issues)
        << item.name;
  }
}

TEST(InputValueIssues, ConvertedValuesMustFitEachInput) {
  // `topic` alone is required, so rows that test another input still supply it, to be left with
  // one issue.
  Fields inputs = {{"topic", {"string", 10, {}, {}, true}},
                   {"day", {"string", 3000, "date", {}, false}},
                   {"count", of_type("number")},
                   {"loud", of_type("boolean")},
                   {"tone", {"string", 3000, {}, std::vector<Json>{"calm", "bold"}, false}}};
  struct Case {
    Json values;
    std::vector<std::string> fields;
  };
  // With a limit of 10, "rivers" fits at 6 characters and "far too long text" fails at 17. An
  // empty string does not fill a required input, nor does it pass as a date in an optional one.
  // February 30 has the right shape but is no real day, and "3" is not taken for a number.
  const std::vector<Case> cases = {
      {{{"topic", "rivers"}}, {}},
      {{{"topic", "rivers"},
        {"day", "2026-02-28"},
        {"count", 3},
        {"loud", false},
        {"tone", "calm"}},
       {}},
      {Json::object(), {"in.topic"}},
      {{{"topic", ""}}, {"in.topic"}},
      {{{"topic", "far too long text"}}, {"in.topic"}},
      {{{"topic", "x"}, {"day", "2026-02-30"}}, {"in.day"}},
      {{{"topic", "x"}, {"day", ""}}, {"in.day"}},
      {{{"topic", "x"}, {"count", "3"}}, {"in.count"}},
      {{{"topic", "x"}, {"loud", "true"}}, {"in.loud"}},
      {{{"topic", "x"}, {"tone", "shy"}}, {"in.tone"}},
      {{{"topic", "x"}, {"extra", 1}}, {"in.extra"}},
  };
  for (const auto& item : cases) {
    std::vector<std::string> fields;
    for (const auto& issue : input_value_issues(inputs, item.values, "in")) {
      fields.push_back(issue.field);
    }
    EXPECT_EQ(fields, item.fields) << item.values.dump();
  }
  EXPECT_TRUE(input_value_issues({}, Json::object(), "in").empty());
  // The values must be an object even when no inputs are declared, so an array gives one issue for
  // the whole and not one per field.
  EXPECT_EQ(input_value_issues({}, Json::array(), "in").size(), 1u);
}

}  // namespace
}  // namespace orvia::gateway::flows
