#include "talov7/media/database.hpp"

#include <sqlite3.h>

#include <map>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/clock.hpp"

namespace talov7 {
namespace {

constexpr std::chrono::milliseconds kBusyPause{10};
constexpr std::chrono::seconds kBusyTimeout{10};

/// Another process gives no sign when it lets go of the file, so all there is to do is try again.
int waitWhileBusy(void* /*context*/, int attempts) {
  if (attempts >= kBusyTimeout / kBusyPause) return 0;
  Clock::sleep(kBusyPause);
  return 1;
}

bool bind(sqlite3_stmt* statement, int index, const Value& value) {
  int result = SQLITE_MISMATCH;
  if (value.isNull()) {
    result = sqlite3_bind_null(statement, index);
  } else if (const std::string* text = value.text()) {
    result = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
  } else if (const double* real = std::get_if<double>(&value.variant())) {
    result = sqlite3_bind_double(statement, index, *real);
  } else if (const auto whole = value.integer()) {
    result = sqlite3_bind_int64(statement, index, *whole);
  }
  return result == SQLITE_OK;
}

std::optional<std::string> textOfColumn(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  if (text == nullptr) return std::nullopt;
  return std::string(text, sqlite3_column_bytes(row, column));
}

Value valueOfColumn(sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return sqlite3_column_int64(row, column);
    case SQLITE_FLOAT:
      return sqlite3_column_double(row, column);
    default:
      return textOfColumn(row, column).value_or("");
  }
}

/// Finds the value of a statement's parameter by its index (from 1) or its name; null when there is none.
using Parameters = std::function<const Value*(std::size_t index, const char* name)>;

Parameters inOrder(const Array& values) {
  return
      [&](std::size_t index, const char*) { return index <= values.size() ? &values[index - 1] : nullptr; };
}

Parameters byName(const Dictionary& values) {
  return [&](std::size_t, const char* name) {
    const auto entry = name != nullptr ? values.find(name + 1) : values.end();  // Past the colon.
    return entry != values.end() ? &entry->second : nullptr;
  };
}

}  // namespace

class Database::Connection {
 public:
  explicit Connection(const Path& path) {
    // An absolute path cannot be mistaken for a URI or an in-memory database.
    std::error_code ignored;
    const Path file = std::filesystem::absolute(path, ignored);
    if (file.empty()) {
      fail("no path");
    } else if (sqlite3_open_v2(file.c_str(), &handle_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_busy_handler(handle_, waitWhileBusy, nullptr);
    } else {
      fail(sqlite3_errmsg(handle_));
      close();
    }
  }

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }

  bool isOpen() const { return handle_ != nullptr; }
  bool isInTransaction() const { return isOpen() && sqlite3_get_autocommit(handle_) == 0; }
  const std::string& lastError() const { return lastError_; }

  bool close() {
    if (sqlite3_close(handle_) != SQLITE_OK) return fail(sqlite3_errmsg(handle_));
    handle_ = nullptr;
    return true;
  }

  bool run(std::string_view sql, const Parameters& parameters,
           const std::function<void(sqlite3_stmt* row)>& takeRow = {}) {
    if (!isOpen()) return fail("the database is not open");
    sqlite3_stmt* statement = nullptr;
    const char* end = nullptr;
    int result = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &statement, &end);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(statement, sqlite3_finalize);
    if (result != SQLITE_OK) return fail(sqlite3_errmsg(handle_));
    if (statement == nullptr ||
        sql.find_first_not_of("; \t\r\n", end - sql.data()) != std::string_view::npos) {
      return fail("not a single statement");
    }
    for (int index = 1; index <= sqlite3_bind_parameter_count(statement); ++index) {
      const Value* value = parameters(index, sqlite3_bind_parameter_name(statement, index));
      if (value == nullptr || !bind(statement, index, *value)) return fail("a parameter has no usable value");
    }
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
      if (takeRow) takeRow(statement);
    }
    return result == SQLITE_DONE || fail(sqlite3_errmsg(handle_));
  }

 private:
  bool fail(const char* reason) {
    lastError_ = reason;
    return false;
  }

  sqlite3* handle_ = nullptr;
  std::string lastError_;
};

Database::Database(const Path& path) : connection_(std::make_unique<Connection>(path)) {}

Database::~Database() = default;

bool Database::isOpen() const {
  return connection_->isOpen();
}

bool Database::close() {
  return connection_->close();
}

bool Database::executeUpdate(std::string_view statement, const Dictionary& parameters) {
  return connection_->run(statement, byName(parameters));
}

bool Database::executeUpdateWithValues(std::string_view statement, const Array& values) {
  return connection_->run(statement, inOrder(values));
}

std::optional<std::vector<Dictionary>> Database::executeQuery(std::string_view query, const Array& values) {
  std::vector<Dictionary> rows;
  const bool complete = connection_->run(query, inOrder(values), [&](sqlite3_stmt* row) {
    Dictionary& columns = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(row); ++i)
      columns[sqlite3_column_name(row, i)] = valueOfColumn(row, i);
  });
  if (!complete) return std::nullopt;
  return rows;
}

std::optional<std::string> Database::textForQuery(std::string_view query) {
  std::optional<std::string> text;
  int rows = 0;
  const bool complete = connection_->run(query, inOrder({}), [&](sqlite3_stmt* row) {
    if (++rows == 1) text = textOfColumn(row, 0);
  });
  return complete ? text : std::nullopt;
}

bool Database::inTransaction(const std::function<void(Database&, bool&)>& block) {
  // Taking the write lock at the start is what lets SQLite wait for it instead of giving up.
  const bool nested = connection_->isInTransaction();
  if (!executeUpdate(nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE")) return false;
  bool rollback = false;
  block(*this, rollback);
  const char* finish = nested ? "RELEASE nested" : "COMMIT";
  if (!rollback && executeUpdate(finish)) return true;
  // After some errors SQLite has rolled back by itself.
  if (connection_->isInTransaction()) {
    executeUpdate(nested ? "ROLLBACK TO nested" : "ROLLBACK");
    if (nested) executeUpdate(finish);
  }
  return false;
}

std::string Database::lastError() const {
  return connection_->lastError();
}

std::string Database::quoted(std::string_view name) {
  std::string text = "\"";
  for (const char c : name) text.append(c == '"' ? 2 : 1, c);
  return text + '"';
}

DatabaseQueue::DatabaseQueue(const Path& path) : path_(path), queue_(queueOfFile(path)), database_(path) {}

void DatabaseQueue::inDatabase(const std::function<void(Database&)>& block) {
  queue_.sync([&] { block(database_); });
}

bool DatabaseQueue::inTransaction(const std::function<void(Database&, bool&)>& block) {
  bool committed = false;
  queue_.sync([&] { committed = database_.inTransaction(block); });
  return committed;
}

Queue DatabaseQueue::queueOfFile(const Path& path) {
  static Immortal<Guarded<std::map<Path, Queue>>> queues;
  std::error_code ignored;
  const Path file = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
  return queues->with(
      [&](auto& known) { return known.try_emplace(file, Queue::serial("talov7.database")).first->second; });
}

}  // namespace talov7
