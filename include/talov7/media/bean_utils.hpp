#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "talov7/platform/value.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A text or number field of a record, with the name under which it is stored. A record type declares
/// its properties with a static `properties()` that returns an array of these.
template <typename Record>
struct KWProperty {
  using TextField = std::optional<std::string> Record::*;
  using NumberField = std::optional<double> Record::*;

  std::string_view name;
  std::variant<TextField, NumberField> field;

  /// The null value when the field is absent.
  Value get(const Record& record) const {
    return std::visit([&](auto member) { return record.*member ? Value(*(record.*member)) : Value(); },
                      field);
  }

  /// A value of another kind makes the field absent.
  void set(Record& record, const Value& value) const {
    if (const auto* text = std::get_if<TextField>(&field)) {
      record.** text = value.text() != nullptr ? std::optional(*value.text()) : std::nullopt;
    } else {
      record.*std::get<NumberField>(field) = value.number();
    }
  }
};

/// Converts between records and dictionaries through the records' declared properties. Any thread.
struct KWBeanUtils {
  /// From property name to dictionary key; a name without an entry is its own key.
  using KeyMap = std::map<std::string, std::string, std::less<>>;

  /// Says whether a property takes part; without a filter all do.
  using Filter = std::function<bool(std::string_view name)>;

  /// Visits the properties in their declared order, until the block sets `stop`.
  template <typename Record>
  static void enumerateClass(const std::function<void(const KWProperty<Record>&, bool& stop)>& block) {
    bool stop = !block;
    for (const KWProperty<Record>& property : Record::properties()) {
      if (!stop) block(property, stop);
    }
  }

  template <typename Record>
  static void enumerateClassPropertyNamesUsingBlock(
      const std::function<void(std::string_view name, bool& stop)>& block) {
    if (block) enumerateClass<Record>([&](const auto& property, bool& stop) { block(property.name, stop); });
  }

  /// The properties that have a value.
  template <typename Record>
  static Dictionary dictionaryForObject(const Record& object, const KeyMap& keys = {},
                                        const Filter& filter = {}) {
    Dictionary dictionary;
    forEachKey<Record>(keys, filter, [&](const auto& property, const std::string& key) {
      if (Value value = property.get(object); !value.isNull()) dictionary[key] = std::move(value);
    });
    return dictionary;
  }

  /// A new record; a property whose key the dictionary lacks is absent.
  template <typename Record>
  static Record objectForClass(const Dictionary& dictionary, const KeyMap& keys = {},
                               const Filter& filter = {}) {
    Record object;
    forEachKey<Record>(keys, filter, [&](const auto& property, const std::string& key) {
      const auto entry = dictionary.find(key);
      property.set(object, entry != dictionary.end() ? entry->second : Value());
    });
    return object;
  }

 private:
  template <typename Record, typename Visit>
  static void forEachKey(const KeyMap& keys, const Filter& filter, Visit visit) {
    for (const KWProperty<Record>& property : Record::properties()) {
      if (filter && !filter(property.name)) continue;
      const auto mapped = keys.find(property.name);
      visit(property, mapped != keys.end() ? mapped->second : std::string(property.name));
    }
  }
};

}  // namespace talov7
#pragma GCC visibility pop
