/*
 * Converts between JSON text and `Value`, with cJSON trees as the step between. Parsing walks the
 * tree recursively in `valueOf`; printing visits the variant with `ToNode`, which builds a node
 * for each item and gives it to its parent, so that freeing the root frees everything. The
 * accessors convert between numeric kinds and return nothing when the value has no numeric
 * reading.
 */
#include "talov7/platform/value.hpp"

#include <cJSON.h>

#include <cmath>
#include <memory>

#include "platform/immortal.hpp"

namespace talov7 {
namespace {

using JsonTree = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Up to here a double holds every integer.
constexpr double kExactIntegers = 0x1p53;

Value valueOf(const cJSON* node) {
  if (cJSON_IsBool(node)) return cJSON_IsTrue(node) != 0;
  if (cJSON_IsString(node)) return node->valuestring;
  if (cJSON_IsNumber(node)) {
    const double number = node->valuedouble;
    // 3.0 becomes the integer 3, while 2.5 stays a double. So does 1e300, which is whole but would
    // not fit the cast.
    const bool whole = std::abs(number) <= kExactIntegers && number == std::trunc(number);
    return whole ? Value(static_cast<std::int64_t>(number)) : Value(number);
  }
  if (cJSON_IsArray(node)) {
    Array array;
    for (const cJSON* item = node->child; item != nullptr; item = item->next) array.push_back(valueOf(item));
    return array;
  }
  if (cJSON_IsObject(node)) {
    Dictionary members;
    for (const cJSON* item = node->child; item != nullptr; item = item->next) {
      // `emplace` keeps the first of two members with the same name: {"a":1,"a":2} gives 1.
      members.emplace(item->string, valueOf(item));
    }
    return members;
  }
  return {};
}

struct ToNode {
  cJSON* operator()(std::monostate) const { return cJSON_CreateNull(); }
  cJSON* operator()(bool value) const { return cJSON_CreateBool(value); }
  // JSON numbers are doubles here, so integers beyond 2^53 may be rounded.
  cJSON* operator()(std::int64_t value) const { return cJSON_CreateNumber(static_cast<double>(value)); }
  cJSON* operator()(double value) const { return cJSON_CreateNumber(value); }
  // The text is passed as a C string and ends at its first zero byte.
  cJSON* operator()(const std::string& text) const { return cJSON_CreateString(text.c_str()); }

  cJSON* operator()(const Array& array) const {
    cJSON* node = cJSON_CreateArray();
    for (const Value& item : array) cJSON_AddItemToArray(node, std::visit(*this, item.variant()));
    return node;
  }

  cJSON* operator()(const Dictionary& members) const {
    cJSON* node = cJSON_CreateObject();
    for (const auto& [key, item] : members) {
      cJSON_AddItemToObject(node, key.c_str(), std::visit(*this, item.variant()));
    }
    return node;
  }
};

}  // namespace

std::optional<Value> Value::fromJson(std::string_view json) {
  // The parser's unbounded look-ahead needs the terminator.
  const JsonTree tree(cJSON_Parse(std::string(json).c_str()), cJSON_Delete);
  if (!tree) return std::nullopt;
  return valueOf(tree.get());
}

std::string Value::toJson() const {
  const JsonTree tree(std::visit(ToNode{}, value_), cJSON_Delete);
  const std::unique_ptr<char, decltype(&cJSON_free)> json(cJSON_Print(tree.get()), cJSON_free);
  // A failed print gives the empty string.
  return json ? json.get() : "";
}

std::optional<bool> Value::boolean() const {
  // Goes through `number`, so any number other than zero is true, and a text gives nothing.
  const std::optional<double> value = number();
  if (!value) return std::nullopt;
  return *value != 0;
}

std::optional<std::int64_t> Value::integer() const {
  if (const auto* whole = std::get_if<std::int64_t>(&value_)) return *whole;
  const std::optional<double> value = number();
  // Written as a negation so that NaN is refused too; casting it, or a double of 2^63 or more,
  // would be undefined. Fractions are cut towards zero: -2.9 gives -2.
  if (!value || !(std::abs(*value) < 0x1p63)) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

std::optional<double> Value::number() const {
  if (const auto* real = std::get_if<double>(&value_)) return *real;
  if (const auto* whole = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*whole);
  if (const auto* truth = std::get_if<bool>(&value_)) return *truth ? 1.0 : 0.0;
  return std::nullopt;
}

const Value& Value::operator[](std::string_view key) const {
  // One shared null serves a missing key and a value that is no dictionary, so a chain such as
  // `value["a"]["b"]` ends in null instead of failing.
  static const Immortal<Value> kNull;
  const Dictionary* members = dictionary();
  if (members == nullptr) return *kNull;
  const auto member = members->find(key);
  return member == members->end() ? *kNull : member->second;
}

bool Value::operator==(const Value& other) const {
  return value_ == other.value_;
}

}  // namespace talov7
