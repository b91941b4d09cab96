#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvia::gateway::store {

// Raised when SQLite refuses a statement at request time; the HTTP layer turns it into a 500.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A cached prepared statement borrowed for one use; it is reset when the borrow ends.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  ~Statement();

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text);
  Statement& bind(int index, const std::string& text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value);
  Statement& bind(int index, bool value);
  Statement& bind(int index, std::nullopt_t);
  Statement& bind(int index, const std::optional<std::string>& text);

  // Steps once: true while a row is available.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;
  bool is_null(int column) const;

 private:
  sqlite3_stmt* stmt_;
};

// One SQLite connection shared by all request threads; callers hold lock() around their work.
class Database {
 public:
  static std::expected<std::unique_ptr<Database>, std::string> open(
      const std::filesystem::path& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  [[nodiscard]] std::unique_lock<std::recursive_mutex> lock();
  Statement prepare(std::string_view sql);
  void exec(std::string_view sql);
  std::int64_t changes() const;
  std::int64_t last_insert_id() const;

 private:
  explicit Database(sqlite3* db);
  sqlite3* db_;
  std::recursive_mutex mutex_;
  std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

// Runs a body inside BEGIN IMMEDIATE … COMMIT, rolling back if it throws.
template <typename Body>
auto in_transaction(Database& db, Body&& body) {
  db.exec("BEGIN IMMEDIATE");
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      db.exec("COMMIT");
    } else {
      auto result = body();
      db.exec("COMMIT");
      return result;
    }
  } catch (...) {
    db.exec("ROLLBACK");
    throw;
  }
}

}  // namespace orvia::gateway::store
