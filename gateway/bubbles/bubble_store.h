#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "store/database.h"

namespace orvia::gateway::bubbles {

using Clock = std::chrono::system_clock;

// The switches an administrator holds: the whole feature, and whether new notes are taken.
struct Switches {
  bool enabled = true;
  bool intake_open = true;
};
Switches read_switches(store::Database& db);
void write_switches(store::Database& db, const Switches& switches);

struct Reservation {
  std::string delivery_id;
  std::string body;
  bool auto_respond = true;
};

// The note held for `oid` and not yet opened; when none is held, reserves a random approved
// note by someone else that no one has received and whose delivery window is still open.
std::optional<Reservation> reserve_for(store::Database& db, const std::string& oid,
                                       Clock::time_point now);

// Whether `oid` may still be shown the invitation bubble today, and recording that it was.
bool ambient_allowed(store::Database& db, const std::string& oid, Clock::time_point now);
void record_ambient_shown(store::Database& db, const std::string& oid, Clock::time_point now);

// Marks the recipient's delivery opened (and, with a reaction, reacted to); false when the
// delivery is not theirs.
bool mark_delivery(store::Database& db, const std::string& delivery_id, const std::string& oid,
                   const std::optional<std::string>& reaction, Clock::time_point now);

// Notes `oid` wrote since the start of the current UTC day.
int notes_today(store::Database& db, const std::string& oid, Clock::time_point now);

enum class Window { anytime, today, week };
std::optional<Window> window_named(std::string_view name);

// Stores a note; returns its id. Until an administrator review exists, notes are approved as
// they are written.
std::string insert_note(store::Database& db, const std::string& author_oid, const std::string& body,
                        Window window, Clock::time_point now);

}  // namespace orvia::gateway::bubbles
