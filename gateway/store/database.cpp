#include "store/database.h"

namespace orvia::gateway::store {

namespace {

void check(sqlite3_stmt* stmt, int rc) {
  if (rc != SQLITE_OK) {
    throw StoreError(sqlite3_errmsg(sqlite3_db_handle(stmt)));
  }
}

}  // namespace

Statement::Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}

// Clearing the source leaves one object to reset the statement; otherwise the moved-from
// destructor would reset it in mid-use.
Statement::Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }

// Resets but doesn't finalize, since the cache still owns the statement. Clearing the bindings
// keeps old values from reaching the next borrower.
Statement::~Statement() {
  if (stmt_ != nullptr) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before step().
  check(stmt_, sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT));
  return *this;
}

// Without this overload a string literal would choose the bool one, because pointer to bool is a
// built-in conversion and string_view is not.
Statement& Statement::bind(int index, const char* text) {
  return bind(index, std::string_view(text));
}

Statement& Statement::bind(int index, const std::string& text) {
  return bind(index, std::string_view(text));
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(stmt_, sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, int value) {
  return bind(index, static_cast<std::int64_t>(value));
}

Statement& Statement::bind(int index, bool value) {
  return bind(index, static_cast<std::int64_t>(value ? 1 : 0));
}

Statement& Statement::bind(int index, std::nullopt_t) {
  check(stmt_, sqlite3_bind_null(stmt_, index));
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bind(index, std::nullopt);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw StoreError(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  // The text is fetched before its byte count because fetching may convert the value. It is copied
  // since the pointer ends with the next step or reset; NULL becomes an empty string.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return data == nullptr
             ? std::string()
             : std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::expected<std::unique_ptr<Database>, std::string> Database::open(
    const std::filesystem::path& path) {
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
      return std::unexpected("cannot create " + path.parent_path().string() + ": " + ec.message());
  }
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails; it holds the message and still has
    // to be closed.
    std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close(raw);
    return std::unexpected("cannot open " + path.string() + ": " + message);
  }
  std::unique_ptr<Database> db(new Database(raw));
  // The file holds the token signing key: owner only. SQLite gives its -wal and -shm files the
  // same mode.
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  if (ec) return std::unexpected("cannot restrict " + path.string() + ": " + ec.message());
  try {
    db->exec("PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL still survives a crash of this process; only a power cut can drop the
    // last commits, and it saves an fsync per write.
    db->exec("PRAGMA synchronous=NORMAL");
    // SQLite sets this per connection, and ON DELETE CASCADE in the schema depends on it.
    db->exec("PRAGMA foreign_keys=ON");
    db->exec("PRAGMA busy_timeout=5000");
  } catch (const StoreError& error) {
    return std::unexpected(std::string("cannot configure database: ") + error.what());
  }
  return db;
}

Database::Database(sqlite3* db) : db_(db) {}

Database::~Database() {
  // Statements go first, as sqlite3_close refuses a connection that still has some.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

std::unique_lock<std::recursive_mutex> Database::lock() {
  return std::unique_lock<std::recursive_mutex>(mutex_);
}

// The SQL text is the cache key, so two live borrows of the same text would share one cursor and
// its bindings; let the first end before asking again.
Statement Database::prepare(std::string_view sql) {
  auto found = cache_.find(sql);
  if (found == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr) != SQLITE_OK) {
      throw StoreError(std::string(sqlite3_errmsg(db_)) + " in: " + std::string(sql));
    }
    found = cache_.emplace(std::string(sql), stmt).first;
  }
  return Statement(found->second);
}

void Database::exec(std::string_view sql) {
  char* error = nullptr;
  // sqlite3_exec runs all statements in the text, which prepare doesn't, and needs a terminated
  // string, hence the copy.
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw StoreError(message);
  }
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

std::int64_t Database::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace orvia::gateway::store
