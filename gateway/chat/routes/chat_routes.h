#pragma once

#include <optional>
#include <string>

#include "chat/threads/thread_store.h"
#include "chat/turns/turn_engine.h"
#include "http/responses.h"
#include "http/router.h"

namespace orvia::gateway::chat {

// Every /chat route of the chat itself: threads, turns, approvals, answers, models,
// attachments, tools and tool permissions (skills have their own feature folder).
void add_routes(http::Router& router, TurnEngine& engine);

void add_thread_routes(http::Router& router, TurnEngine& engine);
void add_turn_routes(http::Router& router, TurnEngine& engine);
void add_catalog_routes(http::Router& router);
void add_permission_routes(http::Router& router);
void add_attachment_routes(http::Router& router);
void add_memory_routes(http::Router& router);

// The caller's thread named by the first path parameter, or a 404 answer and nothing; another
// user's thread is answered exactly like a missing one. Callers hold the database lock.
std::optional<ThreadRow> owned_thread(http::Call& call);

}  // namespace orvia::gateway::chat
