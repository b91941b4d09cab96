#include "control/chat_control_routes.h"

#include "chat/turns/turn_store.h"
#include "http/responses.h"

namespace orvia::gateway::control {

namespace {

void tool_runs(http::Call& call) {
  const std::string thread_id = call.req.get_param_value("threadId");
  if (thread_id.empty()) return http::send_error(call.res, 400, "threadId is required");
  http::Json runs = http::Json::array();
  {
    auto guard = call.ctx.db.lock();
    for (const auto& run : chat::tool_run_counts(call.ctx.db, thread_id)) {
      runs.push_back({{"callId", run.call_id}, {"toolName", run.tool_name}, {"count", run.count}});
    }
  }
  http::send_json(call.res, 200, http::Json{{"runs", std::move(runs)}});
}

}  // namespace

void add_chat_control_routes(http::Router& router) {
  router.add("GET", "/__test/chat/tool-runs", http::Access::anyone, tool_runs);
}

}  // namespace orvia::gateway::control
