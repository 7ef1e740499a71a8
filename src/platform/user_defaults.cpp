#include "talov7/platform/user_defaults.hpp"

#include <mutex>

#include "platform/immortal.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::user_defaults {
namespace {

constexpr const char* kFileName = "defaults.json";

/// The defaults of the current sandbox, read from its file on first use.
class Store {
 public:
  Value get(std::string_view key) {
    std::lock_guard lock(valuesMutex_);
    const auto entry = values().find(key);
    return entry == values_.end() ? Value() : entry->second;
  }

  bool set(const std::string& key, Value value) {
    // The frame road reads settings, so readers must not wait for the disk.
    std::lock_guard writing(fileMutex_);
    std::unique_lock lock(valuesMutex_);
    if (value.isNull()) {
      values().erase(key);
    } else {
      values()[key] = std::move(value);
    }
    const Value snapshot(values_);
    lock.unlock();
    return files::replace(sandbox::preferences() / kFileName, bytesOf(snapshot.toJson()));
  }

 private:
  Dictionary& values() {
    Path root = sandbox::root();
    if (root.native() != loadedFrom_.native()) {
      const Data json = files::read(sandbox::preferences() / kFileName).value_or(Data());
      const Value stored = Value::fromJson(json.text()).value_or(Value());
      values_ = stored.dictionary() != nullptr ? *stored.dictionary() : Dictionary();
      loadedFrom_ = std::move(root);
    }
    return values_;
  }

  std::mutex fileMutex_;
  std::mutex valuesMutex_;
  Path loadedFrom_;
  Dictionary values_;
};

Store& store() {
  static Immortal<Store> instance;
  return *instance;
}

}  // namespace

Value get(std::string_view key) {
  return store().get(key);
}

bool set(const std::string& key, Value value) {
  return store().set(key, std::move(value));
}

}  // namespace talov7::user_defaults
