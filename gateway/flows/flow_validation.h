#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flows/flow_schema.h"

namespace orvia::gateway::flows {

inline constexpr std::size_t kMaxSteps = 31;
inline constexpr std::size_t kMaxFlowInputs = 50;
inline constexpr std::size_t kMaxAgentSchemaProperties = 25;
inline constexpr std::size_t kMaxIssues = 128;

// Why a flow cannot be published or scheduled; `field` names the place ("nodes.2.inputs.topic").
struct Issue {
  std::string code;
  std::string field;
  std::string message;
  std::optional<std::string> node_id;
};
Json issues_json(const std::vector<Issue>& issues);

// A pinned agent revision, as its steps' bindings see it.
struct PinnedRevision {
  std::string name;
  Fields inputs;
  Fields outputs;
};
// The published revision with this id that the flow's owner may run, or nullopt.
using RevisionLookup = std::function<std::optional<PinnedRevision>(const std::string& revision_id)>;

// The step ids from `entryNodeId` on, when the definition is a linear chain: 1 to 31 agent steps,
// only "next" edges, one edge fewer than steps, none with two edges out or in, and following
// "next" from the entry visits every step once.
std::optional<std::vector<std::string>> linear_chain(const Json& definition);

// Everything that keeps a draft from being published (empty when it can be).
std::vector<Issue> publish_issues(const Json& definition, const Json& trigger,
                                  const RevisionLookup& revisions);

// Why these values do not fill the inputs (empty when they do): every required one present, none
// undeclared, each of its type, within its length, one of its choices and in its format.
std::vector<Issue> input_value_issues(const Fields& inputs, const Json& values,
                                      const std::string& field);

}  // namespace orvia::gateway::flows
