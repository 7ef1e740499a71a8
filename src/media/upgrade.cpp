#include "media/upgrade.hpp"

#include <algorithm>

#include "talov7/media/storage.hpp"

namespace talov7 {
namespace {

constexpr const char* kVersionTable = "version";

std::string textOf(const Value& value) {
  return value.text() != nullptr ? *value.text() : "";
}

/// Whether the query works and `step` succeeds for each of its rows.
template <typename Step>
bool forEachRow(Database& database, std::string_view query, const Array& values, Step step) {
  const auto rows = database.executeQuery(query, values);
  return rows && std::all_of(rows->begin(), rows->end(), step);
}

bool findsRow(Database& database, std::string_view query, const Array& values) {
  const auto rows = database.executeQuery(query, values);
  return rows && !rows->empty();
}

bool addMissingColumns(Database& database, Database& model, const std::string& table) {
  return forEachRow(model, "SELECT * FROM pragma_table_info(?)", {table}, [&](const Value& column) {
    const std::string name = textOf(column["name"]);
    if (findsRow(database, "SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE", {table, name}))
      return true;
    const std::string fallback = textOf(column["dflt_value"]);
    return database.executeUpdate("ALTER TABLE " + Database::quoted(table) + " ADD COLUMN " +
                                  Database::quoted(name) + " " + textOf(column["type"]) +
                                  (fallback.empty() ? "" : " DEFAULT " + fallback));
  });
}

bool addMissingSchema(Database& database, Database& model) {
  // In the order of their creation, so that a table comes before its indexes.
  constexpr const char* kSchema = "SELECT * FROM sqlite_master WHERE name NOT GLOB 'sqlite_*' ORDER BY rowid";
  return forEachRow(model, kSchema, {}, [&](const Value& item) {
    if (!findsRow(database, "SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE", {item["name"]})) {
      return database.executeUpdate(textOf(item["sql"]));
    }
    return textOf(item["type"]) != "table" || addMissingColumns(database, model, textOf(item["name"]));
  });
}

bool copyVersion(Database& database, Database& model) {
  return forEachRow(model, "SELECT * FROM version", {}, [&](const Dictionary& row) {
    return KWDefaultStorage::saveDictionary(row, kVersionTable, database);
  });
}

}  // namespace

bool upgradeDatabase(const Path& path, const Path& templatePath) {
  Database model(templatePath);
  Database file(path);
  if (file.textForQuery("PRAGMA integrity_check(1)") != "ok") return false;
  return file.inTransaction([&](Database& database, bool& rollback) {
    rollback = !(database.executeUpdate("DROP TABLE IF EXISTS version") &&
                 addMissingSchema(database, model) && copyVersion(database, model));
  });
}

}  // namespace talov7
