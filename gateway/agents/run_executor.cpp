/*
 * Advances a run by one tool per call and writes the new state back to the store. The step count
 * doubles as the index of the next tool, so a run can be picked up from its stored row alone. Once
 * the count reaches the number of tools, the next call ends the run with a made-up result or a
 * scripted failure. A tool that must ask leaves the count where it is and opens an approval;
 * settling that approval later moves the count on or fails the run.
 */
#include "agents/run_executor.h"

#include <algorithm>

#include "agents/agent_fields.h"
#include "agents/agent_store.h"
#include "agents/input_schema.h"
#include "auth/secrets.h"
#include "chat/assistant/tool_catalogue.h"
#include "chat/permissions/approval_policy.h"
#include "chat/permissions/permission_store.h"
#include "chat/threads/thread_store.h"
#include "chat/turns/turn_store.h"
#include "clock.h"

namespace orvia::gateway::agents {

namespace {

// A tool the catalogue does not know says nothing about what it does: it counts as unclassified.
chat::ToolInfo tool_info(const std::string& name) {
  if (const auto* known = chat::find_tool(name)) return *known;
  return {name, name, "", chat::Tier::unclassified, false, false, ""};
}

// Matches the letters anywhere and in any case, so "Failsafe" counts as well as "please fail". The
// unsigned char parameter keeps tolower defined for bytes above 127.
bool asks_to_fail(const Json& config) {
  std::string instructions = config.value("instructions", "");
  std::ranges::transform(instructions, instructions.begin(),
                         [](unsigned char c) { return std::tolower(c); });
  return instructions.find("fail") != std::string::npos;
}

// One deterministic value per output property, and a Markdown account of the run.
Json run_result(const RunRow& run, const Json& config) {
  // Stays null when the configuration has no output schema or one that cannot be read, so a reader
  // can tell that from an empty object.
  Json output = nullptr;
  if (const auto schema = readable_schema(config.value("outputSchema", Json(nullptr)))) {
    output = Json::object();
    for (const auto& [name, property] : (*schema)["properties"].items()) {
      const auto& type = property["type"];
      // Checked before the type, so a property with allowed values gets the first of them and
      // never a made-up string outside the list.
      if (property.contains("enum")) {
        output[name] = property["enum"][0];
      } else if (type == "number") {
        output[name] = run.step_count;
      } else if (type == "boolean") {
        output[name] = true;
      } else {
        output[name] = name + " from " + config.value("name", "the agent");
      }
    }
  }
  std::string text = "**" + config.value("name", "The agent") + "** finished after " +
                     std::to_string(run.step_count) + (run.step_count == 1 ? " step." : " steps.");
  if (!run.inputs.empty()) {
    text += "\n\nInputs:\n";
    for (const auto& [name, value] : run.inputs.items()) {
      // Strings are written bare and other values as JSON, so true appears as true and a text
      // value has no quotes around it.
      text += "\n- " + name + ": " + (value.is_string() ? value.get<std::string>() : value.dump());
    }
  }
  return {{"output", std::move(output)}, {"text", std::move(text)}};
}

void end_run(RunRow& run, std::string status, std::string reason, const std::string& now) {
  run.status = std::move(status);
  run.ended_reason = std::move(reason);
  run.finished_at = now;
}

// The run's own thread: the prompt, and an assistant message whose call waits for approval.
void pause_for_approval(store::Database& db, RunRow& run, const Json& config,
                        const std::string& tool, const std::string& now) {
  // The thread is made at the first pause and kept on the run; a second tool that asks adds its
  // message to the same thread.
  if (!run.thread_id) {
    chat::ThreadRow thread{auth::random_uuid(),
                           run.started_by_oid,
                           config.value("name", "Agent run"),
                           run.agent_id,
                           config.value("approvalMode", "ask"),
                           std::nullopt,
                           now};
    chat::insert_thread(db, thread);
    chat::insert_message(
        db, thread.id,
        Json{{"id", auth::random_uuid()},
             {"role", "user"},
             {"parts",
              Json::array({{{"type", "text"}, {"text", config.value("instructions", "")}}})}},
        now);
    run.thread_id = thread.id;
  }
  const auto message_id = auth::random_uuid();
  const auto call_id = "call-" + auth::random_uuid();
  const auto approval_id = auth::random_uuid();
  // The message, call and approval ids written here must match those given to insert_approval,
  // since they tie the stored approval to the part shown in the thread.
  chat::insert_message(db, *run.thread_id,
                       Json{{"id", message_id},
                            {"role", "assistant"},
                            {"parts", Json::array({{{"type", "step-start"}},
                                                   {{"type", "tool-" + tool},
                                                    {"toolCallId", call_id},
                                                    {"state", "approval-requested"},
                                                    {"input", run.inputs},
                                                    {"approval", {{"id", approval_id}}}}})}},
                       now);
  // The run stands in for the turn that asked; nothing is left to save, so it is ready at once.
  chat::insert_approval(db, approval_id, *run.thread_id, run.id, message_id, call_id, tool,
                        std::nullopt);
  chat::mark_approvals_ready(db, run.id);
  run.approval_id = approval_id;
  run.status = "needs_attention";
}

}  // namespace

StepOutcome step_run(store::Database& db, RunRow& run, std::chrono::system_clock::time_point now) {
  // A timer set before a cancel can still fire; this makes that late step do nothing.
  if (run.status != "running") return StepOutcome::stopped;
  const auto when = iso8601(now);
  const auto revision = load_revision(db, run.revision_id);
  const auto agent = load_agent(db, run.agent_id);
  // Checked at each step, so a run whose agent is archived midway fails at its next step instead
  // of going through its remaining tools.
  if (!revision || !agent || agent->status == "archived") {
    run.error = "The agent was deleted while it ran.";
    end_run(run, "failed", "failed", when);
    update_run(db, run);
    return StepOutcome::stopped;
  }
  const auto& config = revision->config;
  // A fixture test gets an empty list, so its first step goes straight to the ending with no tool
  // counted.
  const auto tools = run.test_mode == "fixture" ? std::vector<std::string>{} : run_tools(config);
  // With two tools, counts 0 and 1 pick a tool and count 2 falls through to the ending, so a run
  // that never pauses takes three calls. cmp_less compares the signed count with the unsigned size
  // without converting a negative count to a huge one.
  if (std::cmp_less(run.step_count, tools.size())) {
    const auto tool = tool_info(tools[static_cast<std::size_t>(run.step_count)]);
    const auto effect = chat::decide(tool, chat::load_tool_setting(db, agent->owner_oid, tool.name),
                                     chat::load_connector_rules(db, agent->owner_oid),
                                     config.value("approvalMode", "ask"), now);
    if (effect == chat::Effect::ask) {
      // The count is not raised here: the call has not been allowed yet, and
      // settle_decided_approval adds the step if it is.
      pause_for_approval(db, run, config, std::string(tool.name), when);
      update_run(db, run);
      return StepOutcome::stopped;
    }
    // A denied tool is hidden from the run: the step passes without calling it.
    ++run.step_count;
    update_run(db, run);
    return StepOutcome::again;
  }
  // Looked at only after the tools are used up, so a run told to fail still passes through its
  // steps and approvals first.
  if (asks_to_fail(config)) {
    run.error = "The run failed: its instructions asked it to.";
    end_run(run, "failed", "failed", when);
  } else {
    run.result = run_result(run, config);
    end_run(run, "succeeded", "completed", when);
  }
  update_run(db, run);
  return StepOutcome::stopped;
}

bool settle_decided_approval(store::Database& db, RunRow& run, const std::string& now) {
  if (run.status != "needs_attention" || !run.thread_id || !run.approval_id) return false;
  const auto approval = chat::find_approval(db, *run.thread_id, *run.approval_id);
  if (!approval || !approval->decided) return false;
  // Clearing the id makes a second settle of the same decision return false, so the step is not
  // counted twice.
  run.approval_id.reset();
  if (approval->approved) {
    // Counting the approved call moves the run past it; otherwise the next step would ask for the
    // same tool again. With one tool the count goes from 0 to 1 and the next step ends the run.
    ++run.step_count;
    run.status = "running";
  } else {
    run.error = "The tool call was rejected.";
    end_run(run, "failed", "failed", now);
  }
  update_run(db, run);
  return true;
}

}  // namespace orvia::gateway::agents
