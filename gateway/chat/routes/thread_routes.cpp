/*
 * Lists, creates, reads and changes the caller's chat threads. The two handlers that write check
 * the whole body first, then take the database lock, so bad input never reaches the table. Those
 * that work on one existing thread go through owned_thread, which has already sent the 404 when it
 * returns nothing. Reading also asks the turn engine for a live turn, under the same lock as the
 * messages.
 */
#include "auth/secrets.h"
#include "chat/permissions/approval_policy.h"
#include "chat/routes/chat_routes.h"
#include "chat/turns/turn_store.h"

namespace orvia::gateway::chat {

namespace {

using http::Access;
using http::Call;

// Checks an optional field's type; answers 400 and gives false when it is there but wrong.
bool optional_string(Call& call, const Json& body, const char* name,
                     std::optional<std::string>& out, bool nullable = false) {
  // An absent field, or a null one where `nullable` is set, gives true and leaves `out` untouched.
  // The two look alike to the caller, who has to check the body itself to tell them apart.
  const auto found = body.find(name);
  if (found == body.end() || (nullable && found->is_null())) return true;
  if (!found->is_string() || found->get<std::string>().empty()) {
    http::send_error(call.res, 400, std::string(name) + " must be a non-empty string");
    return false;
  }
  out = found->get<std::string>();
  return true;
}

bool valid_mode(Call& call, const std::optional<std::string>& mode) {
  // No mode at all is valid. Runs after optional_string, which fills the value.
  if (mode && !is_approval_mode(*mode)) {
    http::send_error(call.res, 400, "approvalMode must be \"ask\", \"reads\" or \"all\"");
    return false;
  }
  return true;
}

void list_threads(Call& call) {
  // Only the value "1" turns the filter on; a missing parameter or another value lists every
  // thread.
  const bool exclude_agents = call.req.get_param_value("excludeWorkspaceAgents") == "1";
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto query = db.prepare(
      "SELECT id, owner_oid, title, agent_id, approval_mode, purpose, created_at "
      "FROM chat_threads WHERE owner_oid = ? AND (? = 0 OR agent_id IS NULL) "
      "ORDER BY created_at DESC, rowid DESC");
  // With 0 the second condition reads 0 = 0 and holds for each row; with 1 only threads without an
  // agent are left.
  query.bind(1, call.me().oid).bind(2, exclude_agents);
  Json threads = Json::array();
  while (query.step()) {
    // Fills ThreadRow by position, so the SELECT list must follow the order of its fields.
    threads.push_back(
        thread_json({query.text(0), query.text(1), query.optional_text(2), query.optional_text(3),
                     query.optional_text(4), query.optional_text(5), query.text(6)}));
  }
  http::send_json(call.res, 200, Json{{"threads", std::move(threads)}});
}

void create_thread(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // The four empty fields are title, agent_id, approval_mode and purpose; the last three may be
  // filled from the body below.
  ThreadRow row{auth::random_uuid(),
                call.me().oid,
                std::nullopt,
                std::nullopt,
                std::nullopt,
                std::nullopt,
                iso8601(call.ctx.config.clock())};
  // The chain stops at the first check that fails. That check has already sent its 400, so a bare
  // return is enough and no second answer is written.
  if (!optional_string(call, *body, "approvalMode", row.approval_mode) ||
      !valid_mode(call, row.approval_mode) ||
      !optional_string(call, *body, "agentId", row.agent_id, true) ||
      !optional_string(call, *body, "purpose", row.purpose)) {
    return;
  }
  if (row.purpose && *row.purpose != "build") {
    return http::send_error(call.res, 400, "purpose must be \"build\"");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  insert_thread(db, row);
  http::send_json(call.res, 201, Json{{"thread", thread_json(row)}});
}

void read_thread(Call& call, TurnEngine& engine) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Needs the lock taken above, and answers 404 by itself.
  const auto thread = owned_thread(call);
  if (!thread) return;
  // Read under the database lock: a turn saves its message and frees the thread in that order,
  // so a thread without a live turn never lacks the turn's message.
  const auto live = engine.live_turn(thread->id);
  http::send_json(call.res, 200,
                  Json{{"thread", thread_json(*thread)},
                       {"messages", load_messages(db, thread->id)},
                       {"pendingInteractions", pending_interactions(db, thread->id)},
                       {"liveTurn", live ? Json{{"turnId", *live}} : Json(nullptr)}});
}

// Loads the thread, merges the given fields and writes it back under one lock, so no other writer
// that takes the lock can slip in between and have its change overwritten.
void update_thread(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  std::optional<std::string> title;
  std::optional<std::string> mode;
  std::optional<std::string> agent_id;
  if (!optional_string(call, *body, "approvalMode", mode) || !valid_mode(call, mode) ||
      !optional_string(call, *body, "agentId", agent_id, true)) {
    return;
  }
  if (const auto found = body->find("title"); found != body->end()) {
    if (!found->is_string()) return http::send_error(call.res, 400, "title must be a string");
    title = normalise_title(found->get<std::string>());
    // Tested after normalising, so that a title of nothing but whitespace, such as " \t ", is
    // refused as well.
    if (title->empty()) return http::send_error(call.res, 400, "title must not be empty");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto thread = owned_thread(call);
  if (!thread) return;
  if (title) thread->title = title;
  if (mode) thread->approval_mode = mode;
  // Asks the body because `agent_id` is empty both for null and for an absent field: null detaches
  // the agent, absence keeps it. The mode has no such case, as a null approvalMode is refused with
  // 400.
  if (body->contains("agentId")) thread->agent_id = agent_id;
  // Writes all three columns each time; a field the body left out gets its loaded value back. The
  // id alone is enough here because owned_thread has checked the owner.
  db.prepare("UPDATE chat_threads SET title = ?, approval_mode = ?, agent_id = ? WHERE id = ?")
      .bind(1, thread->title)
      .bind(2, thread->approval_mode)
      .bind(3, thread->agent_id)
      .bind(4, thread->id)
      .run();
  http::send_json(call.res, 200, Json{{"thread", thread_json(*thread)}});
}

}  // namespace

void add_thread_routes(http::Router& router, TurnEngine& engine) {
  router.add("GET", "/chat/threads", Access::signed_in, list_threads);
  router.add("POST", "/chat/threads", Access::signed_in, create_thread);
  router.add("GET", "/chat/threads/([^/]+)", Access::signed_in,
             [&engine](Call& call) { read_thread(call, engine); });
  router.add("PATCH", "/chat/threads/([^/]+)", Access::signed_in, update_thread);
}

}  // namespace orvia::gateway::chat
