#include "agents/tag_identity.h"
#include "bubbles/bubble_store.h"
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

constexpr std::size_t kMaxNoteLength = 240;  // UTF-16 units, as the composer counts them
constexpr std::size_t kMaxReactionLength = 16;
constexpr int kNotesPerDay = 10;
constexpr std::size_t kMaxBodyBytes = 4096;

std::string trimmed(const std::string& text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

void send_no_content(Call& call) { call.res.status = 204; }

// Every route answers 403 while the feature is switched off, so clients hide it.
bool available(Call& call) {
  if (bubbles::read_switches(call.ctx.db).enabled) return true;
  http::send_error(call.res, 403, "bubbles are not available");
  return false;
}

void answer_state(Call& call) {
  const auto now = call.ctx.config.clock();
  auto guard = call.ctx.db.lock();
  if (!available(call)) return;
  const bool waiting = bubbles::reserve_for(call.ctx.db, call.me().oid, now).has_value();
  http::send_json(
      call.res, 200,
      Json{{"waiting", waiting},
           {"ambient", {{"allowed", bubbles::ambient_allowed(call.ctx.db, call.me().oid, now)}}}});
}

void answer_reserved(Call& call) {
  const auto now = call.ctx.config.clock();
  auto guard = call.ctx.db.lock();
  if (!available(call)) return;
  const auto held = bubbles::reserve_for(call.ctx.db, call.me().oid, now);
  if (!held) return http::send_json(call.res, 200, Json{{"bubble", nullptr}});
  http::send_json(call.res, 200,
                  Json{{"bubble",
                        {{"deliveryId", held->delivery_id},
                         {"body", held->body},
                         {"autoRespond", held->auto_respond}}}});
}

void record_ambient(Call& call) {
  const auto now = call.ctx.config.clock();
  auto guard = call.ctx.db.lock();
  if (!available(call)) return;
  bubbles::record_ambient_shown(call.ctx.db, call.me().oid, now);
  send_no_content(call);
}

void mark(Call& call, const std::optional<std::string>& reaction) {
  const auto now = call.ctx.config.clock();
  auto guard = call.ctx.db.lock();
  if (!available(call)) return;
  if (!bubbles::mark_delivery(call.ctx.db, call.params[0], call.me().oid, reaction, now)) {
    return http::send_error(call.res, 404, "bubble not found");
  }
  send_no_content(call);
}

void mark_viewed(Call& call) { mark(call, std::nullopt); }

void respond(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const Json values = body->value("values", Json::array());
  const bool well_formed = body->value("responseKind", Json()) == "reaction" && values.is_array() &&
                           values.size() == 1 && values[0].is_object() &&
                           values[0].value("choiceKey", Json()).is_string();
  const std::string emoji = well_formed ? values[0]["choiceKey"].get<std::string>() : "";
  if (emoji.empty() || agents::utf16_length(emoji) > kMaxReactionLength) {
    return http::send_error(call.res, 400,
                            "a response is {responseKind: \"reaction\", values: [{choiceKey}]}");
  }
  mark(call, emoji);
}

void send_note(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto now = call.ctx.config.clock();
  auto guard = call.ctx.db.lock();
  if (!available(call)) return;
  if (!bubbles::read_switches(call.ctx.db).intake_open) {
    return http::send_error(call.res, 409, "bubbles are not taking new notes right now");
  }
  const Json text = body->value("body", Json());
  const Json expiry = body->value("expiry", Json("anytime"));
  const auto window =
      expiry.is_string() ? bubbles::window_named(expiry.get<std::string>()) : std::nullopt;
  if (body->value("kind", Json()) != "positivity" || !text.is_string() || !window) {
    return http::send_error(call.res, 400,
                            "a note is {kind: \"positivity\", body, expiry: "
                            "\"anytime\" | \"today\" | \"week\"}");
  }
  const std::string note = trimmed(text.get<std::string>());
  if (note.empty()) return http::send_error(call.res, 400, "a note needs some text");
  if (agents::utf16_length(note) > kMaxNoteLength) {
    return http::send_error(call.res, 413, "a note is at most 240 characters");
  }
  if (bubbles::notes_today(call.ctx.db, call.me().oid, now) >= kNotesPerDay) {
    return http::send_error(call.res, 429, "daily bubble limit reached");
  }
  const std::string id = bubbles::insert_note(call.ctx.db, call.me().oid, note, *window, now);
  http::send_json(call.res, 201, Json{{"messageId", id}, {"status", "approved"}});
}

void answer_switches(Call& call, const bubbles::Switches& switches) {
  http::send_json(call.res, 200,
                  Json{{"enabled", switches.enabled}, {"intakeOpen", switches.intake_open}});
}

void change_switches(Call& call) {
  if (!call.me().admin) return http::send_error(call.res, 403, "administrators only");
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto guard = call.ctx.db.lock();
  auto switches = bubbles::read_switches(call.ctx.db);
  for (const auto& [name, target] :
       {std::pair{"enabled", &switches.enabled}, std::pair{"intakeOpen", &switches.intake_open}}) {
    if (!body->contains(name)) continue;
    if (!(*body)[name].is_boolean()) {
      return http::send_error(call.res, 400, std::string(name) + " must be true or false");
    }
    *target = (*body)[name].get<bool>();
  }
  bubbles::write_switches(call.ctx.db, switches);
  answer_switches(call, switches);
}

}  // namespace

void add_bubble_routes(http::Router& router) {
  constexpr auto kDelivery = "/api/bubbles/([0-9a-f-]{36})/";
  router.add("GET", "/api/bubbles/state", Access::signed_in, answer_state);
  router.add("GET", "/api/bubbles/reserved", Access::signed_in, answer_reserved);
  router.add("POST", "/api/bubbles/ambient/shown", Access::signed_in, record_ambient);
  router.add("POST", std::string(kDelivery) + "viewed", Access::signed_in, mark_viewed);
  router.add("POST", std::string(kDelivery) + "respond", Access::signed_in, respond, kMaxBodyBytes);
  router.add("POST", "/api/bubbles/messages", Access::signed_in, send_note, kMaxBodyBytes);
  router.add("PUT", "/api/bubbles/admin/switches", Access::signed_in, change_switches,
             kMaxBodyBytes);
}

}  // namespace orvia::gateway::routes
