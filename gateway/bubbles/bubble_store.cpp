#include "bubbles/bubble_store.h"

#include "auth/secrets.h"
#include "clock.h"

namespace orvia::gateway::bubbles {

namespace {

constexpr std::string_view kEnabled = "bubbles_enabled";
constexpr std::string_view kIntakeOpen = "bubbles_intake_open";

bool read_flag(store::Database& db, std::string_view name) {
  auto query = db.prepare("SELECT value FROM settings WHERE name = ?");
  query.bind(1, name);
  return !query.step() || query.text(0) != "0";
}

void write_flag(store::Database& db, std::string_view name, bool value) {
  db.prepare(
        "INSERT INTO settings (name, value) VALUES (?, ?) "
        "ON CONFLICT (name) DO UPDATE SET value = excluded.value")
      .bind(1, name)
      .bind(2, value ? "1" : "0")
      .run();
}

Clock::time_point start_of_day(Clock::time_point now) {
  return std::chrono::floor<std::chrono::days>(now);
}

std::optional<Reservation> held_for(store::Database& db, const std::string& oid) {
  auto query = db.prepare(
      "SELECT d.delivery_id, n.body, d.auto_respond FROM bubble_deliveries d "
      "JOIN bubble_notes n ON n.note_id = d.note_id "
      "WHERE d.recipient_oid = ? AND d.viewed_at IS NULL ORDER BY d.reserved_at LIMIT 1");
  query.bind(1, oid);
  if (!query.step()) return std::nullopt;
  return Reservation{query.text(0), query.text(1), query.integer(2) != 0};
}

bool auto_respond_of(store::Database& db, const std::string& oid) {
  auto query = db.prepare("SELECT auto_respond FROM bubble_user_state WHERE oid = ?");
  query.bind(1, oid);
  return !query.step() || query.integer(0) != 0;
}

}  // namespace

Switches read_switches(store::Database& db) {
  return {read_flag(db, kEnabled), read_flag(db, kIntakeOpen)};
}

void write_switches(store::Database& db, const Switches& switches) {
  write_flag(db, kEnabled, switches.enabled);
  write_flag(db, kIntakeOpen, switches.intake_open);
}

std::optional<Reservation> reserve_for(store::Database& db, const std::string& oid,
                                       Clock::time_point now) {
  return store::in_transaction(db, [&]() -> std::optional<Reservation> {
    if (auto held = held_for(db, oid)) return held;
    auto pick = db.prepare(
        "SELECT note_id FROM bubble_notes n WHERE status = 'approved' AND author_oid <> ? "
        "AND (deliver_until IS NULL OR deliver_until > ?) "
        "AND NOT EXISTS (SELECT 1 FROM bubble_deliveries d WHERE d.note_id = n.note_id) "
        "ORDER BY random() LIMIT 1");
    pick.bind(1, oid).bind(2, iso8601(now));
    if (!pick.step()) return std::nullopt;
    const std::string note_id = pick.text(0);
    db.prepare(
          "INSERT INTO bubble_deliveries (delivery_id, note_id, recipient_oid, "
          "auto_respond, reserved_at) VALUES (?, ?, ?, ?, ?)")
        .bind(1, auth::random_uuid())
        .bind(2, note_id)
        .bind(3, oid)
        .bind(4, auto_respond_of(db, oid))
        .bind(5, iso8601(now))
        .run();
    return held_for(db, oid);
  });
}

bool ambient_allowed(store::Database& db, const std::string& oid, Clock::time_point now) {
  auto query = db.prepare("SELECT ambient_shown_at FROM bubble_user_state WHERE oid = ?");
  query.bind(1, oid);
  if (!query.step() || query.is_null(0)) return true;
  return query.text(0) < iso8601(start_of_day(now));
}

void record_ambient_shown(store::Database& db, const std::string& oid, Clock::time_point now) {
  db.prepare(
        "INSERT INTO bubble_user_state (oid, ambient_shown_at) VALUES (?, ?) "
        "ON CONFLICT (oid) DO UPDATE SET ambient_shown_at = excluded.ambient_shown_at")
      .bind(1, oid)
      .bind(2, iso8601(now))
      .run();
}

bool mark_delivery(store::Database& db, const std::string& delivery_id, const std::string& oid,
                   const std::optional<std::string>& reaction, Clock::time_point now) {
  db.prepare(
        "UPDATE bubble_deliveries SET viewed_at = COALESCE(viewed_at, ?1), "
        "reaction = COALESCE(?2, reaction), "
        "reacted_at = CASE WHEN ?2 IS NULL THEN reacted_at ELSE ?1 END "
        "WHERE delivery_id = ?3 AND recipient_oid = ?4")
      .bind(1, iso8601(now))
      .bind(2, reaction)
      .bind(3, delivery_id)
      .bind(4, oid)
      .run();
  return db.changes() == 1;
}

int notes_today(store::Database& db, const std::string& oid, Clock::time_point now) {
  auto query =
      db.prepare("SELECT COUNT(*) FROM bubble_notes WHERE author_oid = ? AND created_at >= ?");
  query.bind(1, oid).bind(2, iso8601(start_of_day(now)));
  query.step();
  return static_cast<int>(query.integer(0));
}

std::optional<Window> window_named(std::string_view name) {
  if (name == "anytime") return Window::anytime;
  if (name == "today") return Window::today;
  if (name == "week") return Window::week;
  return std::nullopt;
}

std::string insert_note(store::Database& db, const std::string& author_oid, const std::string& body,
                        Window window, Clock::time_point now) {
  std::optional<std::string> until;
  if (window == Window::today) until = iso8601(start_of_day(now) + std::chrono::days(1));
  if (window == Window::week) until = iso8601(now + std::chrono::days(7));
  const std::string id = auth::random_uuid();
  db.prepare(
        "INSERT INTO bubble_notes (note_id, author_oid, body, status, deliver_until, "
        "created_at) VALUES (?, ?, ?, 'approved', ?, ?)")
      .bind(1, id)
      .bind(2, author_oid)
      .bind(3, body)
      .bind(4, until)
      .bind(5, iso8601(now))
      .run();
  return id;
}

}  // namespace orvia::gateway::bubbles
