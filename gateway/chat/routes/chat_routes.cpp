/*
 * Registers the chat's route groups on one router and holds the ownership check that handlers of a
 * single thread share.
 */
#include "chat/routes/chat_routes.h"

namespace orvia::gateway::chat {

std::optional<ThreadRow> owned_thread(http::Call& call) {
  auto thread = load_thread(call.ctx.db, call.params[0], call.me().oid);
  if (!thread) http::send_error(call.res, 404, "thread not found");
  return thread;
}

// The thread routes keep a reference to `engine`, so it must outlive the router.
void add_routes(http::Router& router, TurnEngine& engine) {
  add_thread_routes(router, engine);
  add_turn_routes(router, engine);
  add_catalog_routes(router);
  add_permission_routes(router);
  add_attachment_routes(router);
  add_memory_routes(router);
}

}  // namespace orvia::gateway::chat
