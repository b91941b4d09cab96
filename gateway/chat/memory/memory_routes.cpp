/*
 * Serves the HTTP routes for notes kept per user and per agent. Both kinds share one path: a
 * handler works out a MemoryScope, the user alone or the user with an agent, and the store calls
 * work within that scope. Handlers that take a body parse it first, then take the database lock
 * and hold it until they have answered, so checks and the write they guard are not interleaved
 * with other holders of the lock. A helper that returns nothing has already sent the error, so its
 * caller just returns.
 */
#include <algorithm>

#include "agents/agent_routes.h"
#include "agents/agent_store.h"
#include "chat/memory/memory_store.h"
#include "chat/routes/chat_routes.h"
#include "clock.h"

namespace orvia::gateway::chat {

namespace {

using http::Access;
using http::Call;
using Json = nlohmann::ordered_json;

// Counted per scope, so a user's personal notes and the notes of each agent have separate room.
constexpr std::int64_t kMaxRows = 50;
// Measured in code points after trimming, not in bytes.
constexpr std::size_t kMaxChars = 500;
constexpr std::size_t kMaxKeyLength = 200;
constexpr std::string_view kUnknownMemory = "memory not found";

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "é" is C3 A9: C3 counts, A9
// does not, so the result is 1.
std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Strips spaces, tabs and line breaks at both ends. For "  hi " the first kept index is 2 and the
// last is 3, so the length is 3 - 2 + 1 = 2. Blank text returns early, since there is no first
// index to cut from.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The range starts at 0x21, so a space is refused too. Bytes of 0x80 and above fail whether char
// is signed (negative) or unsigned (above 0x7E).
bool is_printable_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= 0x21 && c <= 0x7E; });
}

Json limits_json() { return {{"maxRows", kMaxRows}, {"maxChars", kMaxChars}}; }

void list_personal_memory(Call& call) {
  auto guard = call.ctx.db.lock();
  http::send_json(call.res, 200,
                  Json{{"memory", list_memories(call.ctx.db, {call.me().oid, std::nullopt})},
                       {"limits", limits_json()}});
}

// The note text of a body: trimmed, 1 to 500 characters; or a 400 answer and nothing.
std::optional<std::string> read_text(Call& call, const Json& body) {
  // On a body that is not an object, find returns end(), so an array or a number gets the same 400
  // as a missing field.
  const auto text = body.find("text");
  if (text == body.end() || !text->is_string()) {
    http::send_error(call.res, 400, "text must be a string");
    return std::nullopt;
  }
  std::string value = trimmed(text->get<std::string>());
  // Checked after trimming, so 500 characters followed by a line break still pass, while a text of
  // spaces alone is refused.
  if (value.empty() || code_points(value) > kMaxChars) {
    http::send_error(call.res, 400, "text must be 1 to 500 characters");
    return std::nullopt;
  }
  return value;
}

// What the body asks to save in the scope, or a 400 answer and nothing.
std::optional<NewMemory> read_new_memory(Call& call, const Json& body, MemoryScope scope) {
  // Sends the answer and returns nullopt, so a refusal is a single return statement in the checks
  // below.
  const auto refuse = [&](std::string_view error) {
    http::send_error(call.res, 400, error);
    return std::nullopt;
  };
  NewMemory memory;
  memory.scope = std::move(scope);
  auto text = read_text(call, body);
  if (!text) return std::nullopt;
  memory.text = std::move(*text);
  const auto proposed = body.find("proposedByModel");
  // Unlike the two optional fields below, null is not taken as absent here: it is not a boolean
  // and gets a 400.
  if (proposed != body.end() && !proposed->is_boolean()) {
    return refuse("proposedByModel must be a boolean");
  }
  memory.proposed_by_model = proposed != body.end() && proposed->get<bool>();
  const auto source = body.find("sourceThreadId");
  if (source != body.end() && !source->is_null()) {
    // The thread is loaded with the caller's own id, which is why the database lock must be held
    // here. A value of the wrong type and a thread that is not found get the same answer.
    if (!source->is_string() ||
        !load_thread(call.ctx.db, source->get<std::string>(), call.me().oid)) {
      return refuse("sourceThreadId names no thread of yours");
    }
    memory.source_thread_id = source->get<std::string>();
  }
  const auto key = body.find("idempotencyKey");
  if (key != body.end() && !key->is_null()) {
    // size() counts bytes, which equals characters for the ASCII keys that pass the last check.
    if (!key->is_string() || key->get<std::string>().empty() ||
        key->get<std::string>().size() > kMaxKeyLength ||
        !is_printable_ascii(key->get<std::string>())) {
      return refuse("idempotencyKey must be 1 to 200 printable ASCII characters");
    }
    memory.idempotency_key = key->get<std::string>();
  }
  return memory;
}

// Saves the body's note in the scope. The caller holds the database lock.
void save_memory(Call& call, const Json& body, MemoryScope scope) {
  auto& db = call.ctx.db;
  const auto memory = read_new_memory(call, body, std::move(scope));
  if (!memory) return;
  // A repeated save (a retried request, a second tab) answers the row the first one made.
  if (const auto saved = memory_by_key(db, *memory)) {
    // Compares with the trimmed text, so a retry that differs only in outer whitespace still
    // counts as the same save.
    if ((*saved)["text"] != memory->text) {
      return http::send_json(call.res, 409,
                             Json{{"error", "this idempotency key already saved another text"},
                                  {"code", "idempotency_conflict"}});
    }
    return http::send_json(call.res, 200, Json{{"memory", *saved}});
  }
  // Stands after the key lookup on purpose: if the save that filled the fiftieth row is retried,
  // it gets that row with a 200 and not "memory is full".
  if (count_memories(db, memory->scope) >= kMaxRows) {
    return http::send_json(
        call.res, 409,
        Json{{"error", "memory is full: delete one to make room"}, {"code", "memory_full"}});
  }
  const Json row = insert_memory(db, *memory, iso8601(call.ctx.config.clock()));
  http::send_json(call.res, 201, Json{{"memory", row}});
}

void add_personal_memory(Call& call) {
  // Parsed before the lock is taken, so reading a request does not hold up other users of the
  // database.
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto guard = call.ctx.db.lock();
  save_memory(call, *body, {call.me().oid, std::nullopt});
}

// The memory scope of the agent in the path. Agents have no members yet, so only the owner may
// read or edit an agent's memory; to anyone else, a company agent's users included, it does not
// exist. The caller holds the database lock.
std::optional<MemoryScope> agent_scope(Call& call) {
  const auto agent = agents::load_agent(call.ctx.db, agents::stored_id(call.params[0]));
  // A missing agent, an archived one and another person's give the same 404, so the answer does
  // not tell them apart. The null test must come first, as the others dereference agent.
  if (!agent || agent->status == "archived" || agent->owner_oid != call.me().oid) {
    http::send_error(call.res, 404, "agent not found");
    return std::nullopt;
  }
  return MemoryScope{call.me().oid, agent->id};
}

void list_agent_memory(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto scope = agent_scope(call);
  if (!scope) return;
  http::send_json(call.res, 200,
                  Json{{"memory", list_memories(call.ctx.db, *scope)}, {"limits", limits_json()}});
}

void add_agent_memory(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto guard = call.ctx.db.lock();
  auto scope = agent_scope(call);
  if (scope) save_memory(call, *body, std::move(*scope));
}

// Replaces the text only; other fields in the body are not read. The row limit is not checked, as
// no row is added.
void change_agent_memory(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto guard = call.ctx.db.lock();
  // Comes before the text check, so someone who does not own the agent gets the 404 even when the
  // text is invalid as well.
  const auto scope = agent_scope(call);
  if (!scope) return;
  const auto text = read_text(call, *body);
  if (!text) return;
  // The scope goes along with the note's id, so the store is asked for a note of this agent and
  // not for the id alone. No row back means a 404.
  const auto row = update_memory_text(call.ctx.db, *scope, agents::stored_id(call.params[1]), *text,
                                      iso8601(call.ctx.config.clock()));
  if (!row) return http::send_error(call.res, 404, kUnknownMemory);
  http::send_json(call.res, 200, Json{{"memory", *row}});
}

void delete_agent_memory(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto scope = agent_scope(call);
  if (!scope) return;
  if (!delete_memory(call.ctx.db, *scope, agents::stored_id(call.params[1]))) {
    return http::send_error(call.res, 404, kUnknownMemory);
  }
  // Success has no body, so only the status is set.
  call.res.status = 204;
}

}  // namespace

void add_memory_routes(http::Router& router) {
  router.add("GET", "/chat/me/memory", Access::signed_in, list_personal_memory);
  router.add("POST", "/chat/me/memory", Access::signed_in, add_personal_memory);
  // The handlers read path values by position: this first kId arrives as params[0], the agent, and
  // the one appended for PATCH and DELETE as params[1], the note.
  const std::string agent = std::string("/chat/agents/") + agents::kId + "/memory";
  router.add("GET", agent, Access::signed_in, list_agent_memory);
  router.add("POST", agent, Access::signed_in, add_agent_memory);
  router.add("PATCH", agent + "/" + agents::kId, Access::signed_in, change_agent_memory);
  router.add("DELETE", agent + "/" + agents::kId, Access::signed_in, delete_agent_memory);
}

}  // namespace orvia::gateway::chat
