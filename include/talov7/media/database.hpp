#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talov7/platform/files.hpp"
#include "talov7/platform/queue.hpp"
#include "talov7/platform/value.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// One connection to an existing SQLite file, for one thread at a time. Every call takes a single
/// statement. When another process has the file locked, it waits up to ten seconds.
class Database {
 public:
  explicit Database(const Path& path);
  ~Database();

  bool isOpen() const;
  bool close();

  /// Runs a statement whose `:name` parameters take the values of those keys.
  bool executeUpdate(std::string_view statement, const Dictionary& parameters = {});

  /// Runs a statement whose `?` parameters take the values in order.
  bool executeUpdateWithValues(std::string_view statement, const Array& values);

  /// The rows of a query, each from column name to value; nothing when it fails.
  std::optional<std::vector<Dictionary>> executeQuery(std::string_view query, const Array& values = {});

  /// The first value of a query's first row as text; nothing when there is none.
  std::optional<std::string> textForQuery(std::string_view query);

  /// Runs the block in a transaction, which it may abandon by setting `rollback`. True when it was
  /// committed. Inside another transaction it becomes a part of that one.
  bool inTransaction(const std::function<void(Database& database, bool& rollback)>& block);

  /// Why the last call that failed did so.
  std::string lastError() const;

  /// The name of a table or column, quoted so that it cannot change the statement it is put in.
  static std::string quoted(std::string_view name);

 private:
  class Connection;
  std::unique_ptr<Connection> connection_;
};

/// A connection that any thread may use: blocks run one at a time on a serial queue while their caller
/// waits. All connections of the process to one file share that queue, so they wait for each other
/// instead of finding the file busy, and a block may use any of them without a deadlock.
class DatabaseQueue {
 public:
  explicit DatabaseQueue(const Path& path);

  const Path& path() const { return path_; }

  void inDatabase(const std::function<void(Database& database)>& block);

  /// As `Database::inTransaction`.
  bool inTransaction(const std::function<void(Database& database, bool& rollback)>& block);

  /// The serial queue of the file.
  static Queue queueOfFile(const Path& path);

 private:
  const Path path_;
  const Queue queue_;
  Database database_;
};

}  // namespace talov7
#pragma GCC visibility pop
