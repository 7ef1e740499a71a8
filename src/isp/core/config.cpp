/*
 * Parses JSON text into a cJSON tree and fills the fields of parameter structs from it. Config
 * owns the tree, and a Section is a bare pointer into it, null when the value is absent, so a
 * chain of lookups needs one check at its end. Section::read sends each key to store or choose,
 * and both write through the key's own conversion. The stream functions use the same parser but
 * hand plain pointers to their callers.
 */
#include "isp/core/config.hpp"

#include <cJSON.h>

#include <cstring>
#include <string>
#include <string_view>

#include "isp/core/memory.hpp"
#include "isp/core/registry.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/files.hpp"

namespace talov7::isp {
namespace {

/// A file that fills this buffer is too long.
constexpr std::size_t kFileBufferSize = 8192;

// The longest text accepted is 8191 bytes, since a full buffer may hold only the start of a file.
// The copy adds the terminating zero that cJSON_Parse needs. The caller owns the tree.
cJSON* parse(std::string_view text) {
  if (text.empty() || text.size() >= kFileBufferSize) return nullptr;
  return cJSON_Parse(std::string(text).c_str());
}

}  // namespace

cJSON* JSON_read(std::FILE* stream) {
  if (stream == nullptr) {
    console::write("para error");
    return nullptr;
  }
  const Buffer<char> text(kFileBufferSize);
  if (!text) {
    console::write("malloc error");
    return nullptr;
  }
  return parse({text.data(), std::fread(text.data(), 1, text.size(), stream)});
}

// cJSON_Print allocates the text, so it is freed here whether or not the write succeeds.
int JSON_write(std::FILE* stream, const cJSON* tree) {
  char* text = stream != nullptr ? cJSON_Print(tree) : nullptr;
  if (text == nullptr) return kFailed;
  const bool written = std::fputs(text, stream) != EOF;
  cJSON_free(text);
  return written ? kOk : kFailed;
}

// cJSON compares names here without regard to case.
Section Section::operator[](const char* name) const {
  return Section(cJSON_IsObject(node_) ? cJSON_GetObjectItem(node_, name) : nullptr);
}

std::size_t Section::length() const {
  return cJSON_IsArray(node_) ? static_cast<std::size_t>(cJSON_GetArraySize(node_)) : 0;
}

// The bound is checked before the cast to int, and a non-array has length 0, so each index into
// one is absent.
Section Section::at(std::size_t index) const {
  return Section(index < length() ? cJSON_GetArrayItem(node_, static_cast<int>(index)) : nullptr);
}

std::optional<double> Section::number() const {
  if (!cJSON_IsNumber(node_)) return std::nullopt;
  return node_->valuedouble;
}

void Section::read(std::initializer_list<Key> keys) const {
  for (const Key& key : keys) {
    const Section value = (*this)[key.name_];
    if (key.choices_.empty()) {
      value.store(key, std::nullopt);
    } else {
      value.choose(key);
    }
  }
}

// Logs what the field holds after conversion, not the number in the file: 300.7 for an 8-bit
// unsigned field is logged as 44.
void Section::store(const Key& key, std::optional<std::size_t> index) const {
  const std::optional<double> value = number();
  if (!value) return;
  const double stored = key.store_(key.target_, *value);
  const int decimals = key.integer_ ? 0 : 6;
  if (index) {
    console::log("%s[%zu]: %.*f", key.name_, *index, decimals, stored);
  } else {
    console::log("%s: %.*f", key.name_, decimals, stored);
  }
}

// The text is logged before it is matched, so an unknown one shows in the log though the field
// keeps its value.
void Section::choose(const Key& key) const {
  const char* text = cJSON_GetStringValue(node_);
  if (text == nullptr || *text == '\0') return;
  console::log("%s: %s", key.name_, text);
  for (const Choice& choice : key.choices_) {
    if (std::strcmp(choice.text, text) == 0) key.store_(key.target_, choice.value);
  }
}

Config Config::load(const char* unreadable) {
  Config config;
  const std::optional<Data> content = files::read(pathOf(File::json), kFileBufferSize);
  if (content) config.tree_.reset(parse(content->text()));
  // The message goes through "%s", so a percent sign in it is printed as it stands.
  if (!config) console::log("%s", content ? unreadable : "fail to open isp.json!");
  return config;
}

void Config::Deleter::operator()(cJSON* tree) const {
  cJSON_Delete(tree);
}

}  // namespace talov7::isp
