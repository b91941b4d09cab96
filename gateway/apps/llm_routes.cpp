#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

void complete(http::Call& call) {
  // No model backend is configured in this gateway; callers degrade on 503.
  http::send_error(call.res, 503, "llm unavailable");
}

}  // namespace

void add_llm_routes(http::Router& router) {
  router.add("POST", "/api/llm/messages", http::Access::signed_in, complete);
}

}  // namespace orvia::gateway::routes
