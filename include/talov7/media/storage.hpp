#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "talov7/media/bean_utils.hpp"
#include "talov7/media/database.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Saves, deletes and reads rows of an SQLite file made from the bundle's template of the same name.
///
/// Any thread. Every operation returns when it is done; its blocks and its completion run on the
/// database queue, the completion after the commit. A completion may be empty.
class KWDefaultStorage {
 public:
  using Completion = std::function<void(bool success)>;

  /// Creates or upgrades the file as needed and opens it. When that fails there is no `queue`: saves and
  /// deletes complete with false, on the calling thread, and queries find nothing.
  explicit KWDefaultStorage(const Path& dbPath);

  /// Replace the queue only while no other thread uses the storage.
  const std::shared_ptr<DatabaseQueue>& queue() const { return queue_; }
  void setQueue(std::shared_ptr<DatabaseQueue> queue) { queue_ = std::move(queue); }

  /// "<KWDefaultStorage: address>@[database path]".
  std::string description() const;

  /// True unless the file exists and has its template's version.
  static bool shouldUpgradeDatabaseWithPath(const Path& path);

  /// Copies the template to a missing file, never over one that another process has provided meanwhile;
  /// gives an existing one the template's tables, columns, indexes and version, keeping all that it holds.
  /// False leaves the file as it was, as it does a damaged one.
  static bool ugradeDatabaseWithPath(const Path& path);

  /// The template of the database: db/<its file name> in the bundle; nothing without a bundle.
  static std::optional<Path> getDBBundlePath(const Path& path);

  /// The text in the file's table "version"; nothing when it cannot be read.
  static std::optional<std::string> getDBVersionWithPath(const Path& path);

  /// Stores one row, from column name to value, in place of any row with the same unique key. False for
  /// an empty dictionary or a failed statement. For use inside a block of the `queue`.
  static bool saveDictionary(const Dictionary& record, std::string_view table, Database& database);

  /// Stores all of the rows or none.
  void saveObjectsWithDictionary(const std::vector<Dictionary>& records, std::string_view table,
                                 const Completion& completion) const;

  /// The same for the rows that `convert` makes of the objects.
  template <typename Object>
  void saveObjects(const std::vector<Object>& objects, std::string_view table,
                   const std::function<Dictionary(const std::type_identity_t<Object>&)>& convert,
                   const Completion& completion) const {
    onQueue([&] {
      std::vector<Dictionary> records;
      records.reserve(objects.size());
      for (const Object& object : objects) records.push_back(convert ? convert(object) : Dictionary());
      saveObjectsWithDictionary(records, table, completion);
    });
  }

  /// The same for the objects' declared properties, in the columns of their names unless mapped to others.
  template <typename Object>
  void saveObjects(const std::vector<Object>& objects, std::string_view table,
                   const KWBeanUtils::KeyMap& propertyName2ColumnMap, const Completion& completion) const {
    const auto convert = [&](const Object& object) {
      return KWBeanUtils::dictionaryForObject(object, propertyName2ColumnMap);
    };
    saveObjects(objects, table, convert, completion);
  }

  template <typename Object>
  void saveObjects(const std::vector<Object>& objects, std::string_view table,
                   const Completion& completion) const {
    saveObjects(objects, table, KWBeanUtils::KeyMap(), completion);
  }

  /// Deletes the rows that meet the condition, or all rows without one. The condition is SQL that refers
  /// to its values as `:name`; they are bound, never written into it.
  void removeObjectsFrom(std::string_view table, const std::optional<std::string>& where,
                         const Dictionary& values = {}, const Completion& completion = {}) const;

  /// The rows of a query with `?` parameters; none when it fails.
  std::vector<Dictionary> fetchObjects(std::string_view query, const Array& values = {}) const;

  /// What `process` makes of each row. It returns a `std::optional`, and rows without a result are left out.
  template <typename Process>
  auto fetchObjects(std::string_view query, const Array& values, Process process) const {
    std::vector<typename std::invoke_result_t<Process, const Dictionary&>::value_type> objects;
    onQueue([&] {
      for (const Dictionary& row : fetchObjects(query, values)) {
        if (auto object = process(row)) objects.push_back(std::move(*object));
      }
    });
    return objects;
  }

  template <typename Process, typename... Values>
  auto fetchObjectsWithBlock(Process process, std::string_view query, const Values&... values) const {
    return fetchObjects(query, Array{Value(values)...}, process);
  }

 private:
  void onQueue(const Task& task) const;

  /// Commits what `change` did unless it answers false, and reports to the completion.
  void transact(const std::function<bool(Database&)>& change, const Completion& completion) const;

  std::shared_ptr<DatabaseQueue> queue_;
};

}  // namespace talov7
#pragma GCC visibility pop
