#include "talov7/media/storage.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "media/upgrade.hpp"
#include "platform/text.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/bundle.hpp"

namespace talov7 {
namespace {

std::string callStackSymbols() {
  constexpr int kMostFrames = 64;
  void* frames[kMostFrames];
  const int count = backtrace(frames, kMostFrames);
  const std::unique_ptr<char*[], decltype(&std::free)> symbols(backtrace_symbols(frames, count), std::free);
  std::string lines;
  for (int i = 0; symbols && i < count; ++i) lines.append("\n").append(symbols[i]);
  return lines;
}

/// Puts a whole copy of the template at the path, unless a file is there: another process may have opened
/// and written that one already, and replacing it would lose its saves. True when a file is there afterwards.
bool provideFromTemplate(const Path& path, const Path& model) {
  static std::atomic<unsigned> counter = std::random_device()();
  const std::optional<Data> bytes = files::read(model);
  const Path copy = path.parent_path() / formatText(".talov7-%d-%u.new", getpid(), counter++);
  if (!bytes || !files::replace(copy, bytes->bytes())) return false;
  bool provided = ::link(copy.c_str(), path.c_str()) == 0 || errno == EEXIST;
  if (!provided && errno != ENOENT) {
    // Memory cards have no links, and some file systems no renaming that refuses to replace; there, only
    // a short moment is left in which another process could provide a file first.
    provided = renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0 ||
               errno == EEXIST || (errno == EINVAL && (files::exists(path) || files::move(copy, path)));
  }
  files::remove(copy);
  return provided;
}

}  // namespace

KWDefaultStorage::KWDefaultStorage(const Path& dbPath) {
  DatabaseQueue::queueOfFile(dbPath).sync([&] {
    if (shouldUpgradeDatabaseWithPath(dbPath) && !ugradeDatabaseWithPath(dbPath)) return;
    queue_ = std::make_shared<DatabaseQueue>(dbPath);
  });
}

std::string KWDefaultStorage::description() const {
  return formatText("<KWDefaultStorage: %p>@[%s]", static_cast<const void*>(this),
                    queue_ ? queue_->path().c_str() : "");
}

bool KWDefaultStorage::shouldUpgradeDatabaseWithPath(const Path& path) {
  const std::optional<Path> model = getDBBundlePath(path);
  if (!files::exists(path) || !model) return true;
  const std::optional<std::string> version = getDBVersionWithPath(path);
  return !version || version != getDBVersionWithPath(*model);
}

bool KWDefaultStorage::ugradeDatabaseWithPath(const Path& path) {
  const std::optional<Path> model = getDBBundlePath(path);
  if (!model) return false;
  if (!files::exists(path) && !provideFromTemplate(path, *model)) return false;
  // Another process may have provided the file first, and from another template.
  return !shouldUpgradeDatabaseWithPath(path) || upgradeDatabase(path, *model);
}

std::optional<Path> KWDefaultStorage::getDBBundlePath(const Path& path) {
  const std::optional<Path> root = bundle::path();
  if (!root) return std::nullopt;
  return *root / "db" / path.filename();
}

std::optional<std::string> KWDefaultStorage::getDBVersionWithPath(const Path& path) {
  Database database(path);
  if (!database.isOpen()) {
    KWLogInfo("data base open failed path = %s error = %s", path.c_str(), database.lastError().c_str());
    return std::nullopt;
  }
  std::optional<std::string> version = database.textForQuery("SELECT * FROM version");
  if (!database.close()) {
    KWLogInfo("data base close failed path = %s error = %s", path.c_str(), database.lastError().c_str());
  }
  return version;
}

bool KWDefaultStorage::saveDictionary(const Dictionary& record, std::string_view table, Database& database) {
  if (record.empty()) {
    KWLogInfo("没什么好保存的! %s", callStackSymbols().c_str());
    return false;
  }
  std::string columns;
  std::string parameters;
  Array values;
  for (const auto& [column, value] : record) {
    const std::string separator = values.empty() ? "" : ", ";
    columns += separator + Database::quoted(column);
    parameters += separator + "?";
    values.push_back(value);
  }
  const std::string statement =
      "REPLACE INTO " + Database::quoted(table) + " (" + columns + ") VALUES (" + parameters + ")";
  const bool saved = database.executeUpdateWithValues(statement, values);

  const std::string json = Value(record).toJson();
  KWLogInfo("更新数据库：%s %s %d", statement.c_str(), json.c_str(), saved);
  if (!saved) {
    KWLogInfo("更新失败：%s %s %s", std::string(table).c_str(), json.c_str(), database.lastError().c_str());
  }
  return saved;
}

void KWDefaultStorage::saveObjectsWithDictionary(const std::vector<Dictionary>& records,
                                                 std::string_view table, const Completion& completion) const {
  const auto saveAll = [&](Database& database) {
    return std::all_of(records.begin(), records.end(),
                       [&](const Dictionary& record) { return saveDictionary(record, table, database); });
  };
  transact(saveAll, completion);
}

void KWDefaultStorage::removeObjectsFrom(std::string_view table, const std::optional<std::string>& where,
                                         const Dictionary& values, const Completion& completion) const {
  const std::string statement = "DELETE FROM " + Database::quoted(table) + (where ? " WHERE " + *where : "");
  const auto remove = [&](Database& database) {
    const bool removed = database.executeUpdate(statement, values);
    KWLogInfoIn("removeObjectsFrom", "更新数据库：%s %d", statement.c_str(), removed);
    if (!removed)
      KWLogInfoIn("removeObjectsFrom", "更新失败：%s %s", where.value_or("(null)").c_str(),
                  database.lastError().c_str());
    return removed;
  };
  transact(remove, completion);
}

std::vector<Dictionary> KWDefaultStorage::fetchObjects(std::string_view query, const Array& values) const {
  std::optional<std::vector<Dictionary>> rows;
  if (queue_) queue_->inDatabase([&](Database& database) { rows = database.executeQuery(query, values); });
  return std::move(rows).value_or(std::vector<Dictionary>());
}

void KWDefaultStorage::onQueue(const Task& task) const {
  if (!queue_) return task();
  queue_->inDatabase([&](Database&) { task(); });
}

void KWDefaultStorage::transact(const std::function<bool(Database&)>& change,
                                const Completion& completion) const {
  onQueue([&] {
    const bool committed = queue_ && queue_->inTransaction([&](Database& database, bool& rollback) {
      rollback = !change(database);
    });
    if (completion) completion(committed);
  });
}

}  // namespace talov7
