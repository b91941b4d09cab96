#include <algorithm>

#include "chat/memory/memory_store.h"
#include "chat/routes/chat_routes.h"
#include "clock.h"

namespace orvia::gateway::chat {

namespace {

using http::Access;
using http::Call;
using Json = nlohmann::ordered_json;

constexpr std::int64_t kMaxRows = 50;
constexpr std::size_t kMaxChars = 500;
constexpr std::size_t kMaxKeyLength = 200;

std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

bool is_printable_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= 0x21 && c <= 0x7E; });
}

Json limits_json() { return {{"maxRows", kMaxRows}, {"maxChars", kMaxChars}}; }

void list_personal_memory(Call& call) {
  auto guard = call.ctx.db.lock();
  http::send_json(
      call.res, 200,
      Json{{"memory", list_memories(call.ctx.db, call.me().oid)}, {"limits", limits_json()}});
}

// What the body asks to save, or a 400 answer and nothing.
std::optional<NewMemory> read_new_memory(Call& call, const Json& body) {
  const auto refuse = [&](std::string_view error) {
    http::send_error(call.res, 400, error);
    return std::nullopt;
  };
  NewMemory memory;
  memory.owner_oid = call.me().oid;
  const auto text = body.find("text");
  if (text == body.end() || !text->is_string()) return refuse("text must be a string");
  memory.text = trimmed(text->get<std::string>());
  if (memory.text.empty() || code_points(memory.text) > kMaxChars) {
    return refuse("text must be 1 to 500 characters");
  }
  const auto proposed = body.find("proposedByModel");
  if (proposed != body.end() && !proposed->is_boolean()) {
    return refuse("proposedByModel must be a boolean");
  }
  memory.proposed_by_model = proposed != body.end() && proposed->get<bool>();
  const auto source = body.find("sourceThreadId");
  if (source != body.end() && !source->is_null()) {
    if (!source->is_string() ||
        !load_thread(call.ctx.db, source->get<std::string>(), call.me().oid)) {
      return refuse("sourceThreadId names no thread of yours");
    }
    memory.source_thread_id = source->get<std::string>();
  }
  const auto key = body.find("idempotencyKey");
  if (key != body.end() && !key->is_null()) {
    if (!key->is_string() || key->get<std::string>().empty() ||
        key->get<std::string>().size() > kMaxKeyLength ||
        !is_printable_ascii(key->get<std::string>())) {
      return refuse("idempotencyKey must be 1 to 200 printable ASCII characters");
    }
    memory.idempotency_key = key->get<std::string>();
  }
  return memory;
}

void add_personal_memory(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto memory = read_new_memory(call, *body);
  if (!memory) return;
  // A repeated save (a retried request, a second tab) answers the row the first one made.
  if (const auto saved = memory_by_key(db, *memory)) {
    if ((*saved)["text"] != memory->text) {
      return http::send_json(call.res, 409,
                             Json{{"error", "this idempotency key already saved another text"},
                                  {"code", "idempotency_conflict"}});
    }
    return http::send_json(call.res, 200, Json{{"memory", *saved}});
  }
  if (count_memories(db, memory->owner_oid) >= kMaxRows) {
    return http::send_json(
        call.res, 409,
        Json{{"error", "memory is full: delete one to make room"}, {"code", "memory_full"}});
  }
  const Json row = insert_memory(db, *memory, iso8601(call.ctx.config.clock()));
  http::send_json(call.res, 201, Json{{"memory", row}});
}

}  // namespace

void add_memory_routes(http::Router& router) {
  router.add("GET", "/chat/me/memory", Access::signed_in, list_personal_memory);
  router.add("POST", "/chat/me/memory", Access::signed_in, add_personal_memory);
}

}  // namespace orvia::gateway::chat
