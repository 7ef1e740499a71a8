#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#pragma GCC visibility push(default)
namespace talov7 {

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;

/// Loosely typed data, as in user defaults, database rows and JSON: null, a truth value, an integer, a
/// real number, a text, an array or a dictionary.
class Value {
 public:
  using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Dictionary>;

  Value() = default;
  Value(bool value) : value_(value) {}
  template <std::integral Integer>
  Value(Integer value) : value_(static_cast<std::int64_t>(value)) {}
  Value(double value) : value_(value) {}
  Value(const char* text) : value_(std::string(text)) {}
  Value(std::string text) : value_(std::move(text)) {}
  Value(Array array) : value_(std::move(array)) {}
  Value(Dictionary dictionary) : value_(std::move(dictionary)) {}

  /// The value of a JSON text; nothing when it is malformed. Whole numbers become integers.
  static std::optional<Value> fromJson(std::string_view json);

  /// Pretty-printed JSON. NaN and the infinities, which JSON lacks, become null.
  std::string toJson() const;

  bool isNull() const { return value_.index() == 0; }

  /// Truth values and both kinds of number convert to each other; a real number is cut toward zero.
  /// Anything else, and a real number that no integer can hold, gives nothing.
  std::optional<bool> boolean() const;
  std::optional<std::int64_t> integer() const;
  std::optional<double> number() const;

  /// Null when the value is of another kind.
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }

  /// A dictionary's entry; the null value when there is none or this is no dictionary.
  const Value& operator[](std::string_view key) const;

  const Variant& variant() const { return value_; }

  bool operator==(const Value& other) const;

 private:
  Variant value_;
};

}  // namespace talov7
#pragma GCC visibility pop
