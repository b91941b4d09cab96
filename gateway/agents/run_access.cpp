/*
 * Finds a run for the signed-in caller and looks up agent names. A missing run, someone else's run
 * and a run of an archived agent all get the same 404. That reply is already sent when find_run
 * returns nothing, so the caller should just return.
 */
#include "agents/run_access.h"

#include "agents/agent_routes.h"
#include "http/responses.h"

namespace orvia::gateway::agents {

std::optional<RunRow> find_run(http::Call& call) {
  auto run = load_run(call.ctx.db, stored_id(call.params[0]));
  const auto agent = run ? load_agent(call.ctx.db, run->agent_id) : std::nullopt;
  // A test run belongs to whoever started it, any other run to the agent's owner.
  const bool mine = agent && (run->test_mode ? run->started_by_oid == call.me().oid
                                             : agent->owner_oid == call.me().oid);
  if (!mine || agent->status == "archived") {
    http::send_error(call.res, 404, "run not found");
    return std::nullopt;
  }
  return run;
}

// An unknown agent or one without a name gives an empty string.
std::string agent_name(store::Database& db, const std::string& agent_id) {
  const auto agent = load_agent(db, agent_id);
  return agent ? agent->config.value("name", "") : std::string();
}

}  // namespace orvia::gateway::agents
