/*
 * Keeps chat threads and their messages in two database tables and turns rows into JSON. A message
 * is stored whole as JSON text in `body`; the id and role columns are filled from it on insert,
 * and `position` fixes the reading order. An unknown id yields nullopt from the single-row
 * loaders, while body text that isn't JSON makes the parse throw. Titles pass through a separate
 * clean-up that touches no database.
 */
#include "chat/threads/thread_store.h"

namespace orvia::gateway::chat {

namespace {

constexpr std::size_t kTitleCharacters = 80;

// Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the bytes that fail this test
// counts characters.
bool is_utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// A thread of another owner gives nullopt just as a missing one does, so the caller can't tell the
// two apart.
std::optional<ThreadRow> load_thread(store::Database& db, std::string_view id,
                                     std::string_view owner_oid) {
  auto query = db.prepare(
      "SELECT id, owner_oid, title, agent_id, approval_mode, purpose, created_at "
      "FROM chat_threads WHERE id = ? AND owner_oid = ?");
  query.bind(1, id).bind(2, owner_oid);
  if (!query.step()) return std::nullopt;
  return ThreadRow{query.text(0),          query.text(1),          query.optional_text(2),
                   query.optional_text(3), query.optional_text(4), query.optional_text(5),
                   query.text(6)};
}

// Unset title, approval mode and purpose are left out, but `agentId` is always present, as null
// when unset. The owner is not part of the result.
Json thread_json(const ThreadRow& row) {
  Json thread = {{"id", row.id}};
  if (row.title) thread["title"] = *row.title;
  thread["createdAt"] = row.created_at;
  thread["agentId"] = row.agent_id ? Json(*row.agent_id) : Json(nullptr);
  if (row.approval_mode) thread["approvalMode"] = *row.approval_mode;
  if (row.purpose) thread["purpose"] = *row.purpose;
  return thread;
}

Json load_messages(store::Database& db, std::string_view thread_id) {
  auto query = db.prepare("SELECT body FROM chat_messages WHERE thread_id = ? ORDER BY position");
  query.bind(1, thread_id);
  Json messages = Json::array();
  while (query.step()) messages.push_back(Json::parse(query.text(0)));
  return messages;
}

std::optional<Json> load_message(store::Database& db, std::string_view message_id) {
  auto query = db.prepare("SELECT body FROM chat_messages WHERE id = ?");
  if (!query.bind(1, message_id).step()) return std::nullopt;
  return Json::parse(query.text(0));
}

std::optional<Json> last_message(store::Database& db, std::string_view thread_id) {
  auto query = db.prepare(
      "SELECT body FROM chat_messages WHERE thread_id = ? ORDER BY position DESC LIMIT 1");
  if (!query.bind(1, thread_id).step()) return std::nullopt;
  return Json::parse(query.text(0));
}

void insert_thread(store::Database& db, const ThreadRow& row) {
  db.prepare(
        "INSERT INTO chat_threads (id, owner_oid, title, agent_id, approval_mode, purpose, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, row.id)
      .bind(2, row.owner_oid)
      .bind(3, row.title)
      .bind(4, row.agent_id)
      .bind(5, row.approval_mode)
      .bind(6, row.purpose)
      .bind(7, row.created_at)
      .run();
}

void insert_message(store::Database& db, std::string_view thread_id, const Json& message,
                    std::string_view created_at) {
  // The subquery numbers the message within its thread in the same statement: 1 in an empty
  // thread, otherwise one above the highest position.
  db.prepare(
        "INSERT INTO chat_messages (id, thread_id, position, role, body, created_at) "
        "VALUES (?1, ?2, (SELECT COALESCE(MAX(position), 0) + 1 FROM chat_messages "
        "WHERE thread_id = ?2), ?3, ?4, ?5)")
      .bind(1, message.value("id", ""))
      .bind(2, thread_id)
      .bind(3, message.value("role", ""))
      .bind(4, message.dump())
      .bind(5, created_at)
      .run();
}

// Rewrites the body only; role, position and creation time keep their inserted values.
void update_message(store::Database& db, const Json& message) {
  db.prepare("UPDATE chat_messages SET body = ? WHERE id = ?")
      .bind(1, message.dump())
      .bind(2, message.value("id", ""))
      .run();
}

void set_thread_title(store::Database& db, std::string_view thread_id, std::string_view title) {
  db.prepare("UPDATE chat_threads SET title = ? WHERE id = ?")
      .bind(1, title)
      .bind(2, thread_id)
      .run();
}

std::string normalise_title(std::string_view text) {
  std::string collapsed;
  bool space = false;
  for (const char raw : text) {
    const auto c = static_cast<unsigned char>(raw);
    if (c < 0x20 || c == 0x7F || c == ' ') {
      space = true;
      continue;
    }
    // A gap is written only once a visible character follows, which trims both ends: "  a\n\tb "
    // becomes "a b".
    if (space && !collapsed.empty()) collapsed += ' ';
    space = false;
    collapsed += raw;
  }
  std::size_t characters = 0;
  for (std::size_t i = 0; i < collapsed.size(); ++i) {
    if (is_utf8_continuation(static_cast<unsigned char>(collapsed[i]))) continue;
    // True at the first byte of character 81, so the cut never splits a multi-byte character.
    if (characters++ == kTitleCharacters) {
      collapsed.resize(i);
      while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
      break;
    }
  }
  return collapsed;
}

}  // namespace orvia::gateway::chat
