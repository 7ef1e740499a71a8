#include "talov7/platform/user_defaults.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/immortal.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::user_defaults {
namespace {

constexpr const char* kFileName = "defaults.json";
/// Held by a process while it reads, merges and writes the file, so that two processes keep each other's
/// keys.
constexpr const char* kLockName = "defaults.json.lock";

Dictionary readValues() {
  const Data json = files::read(sandbox::preferences() / kFileName).value_or(Data());
  const Value stored = Value::fromJson(json.text()).value_or(Value());
  return stored.dictionary() != nullptr ? *stored.dictionary() : Dictionary();
}

/// The file lock of the defaults, released when it goes. Without a lock file the writing goes on: it
/// then merely risks what it risked before other processes were thought of.
class FileLock {
 public:
  explicit FileLock(const Path& path)
      : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    while (descriptor_ >= 0 && flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

 private:
  int descriptor_;
};

/// The defaults of the current sandbox, read from its file on first use.
class Store {
 public:
  Value get(std::string_view key) {
    std::lock_guard lock(valuesMutex_);
    const auto entry = values().find(key);
    return entry == values_.end() ? Value() : entry->second;
  }

  bool set(const std::string& key, Value value) {
    // The frame road reads settings, so readers must not wait for the disk. Another process may have
    // written keys since the file was read: they are read again under the file lock and kept.
    std::lock_guard writing(fileMutex_);
    const FileLock fileLock(sandbox::preferences() / kLockName);
    Dictionary merged = readValues();
    std::unique_lock lock(valuesMutex_);
    values();
    if (value.isNull()) {
      merged.erase(key);
    } else {
      merged[key] = std::move(value);
    }
    values_ = merged;
    lock.unlock();
    return files::replace(sandbox::preferences() / kFileName, bytesOf(Value(std::move(merged)).toJson()));
  }

 private:
  Dictionary& values() {
    Path root = sandbox::root();
    if (root.native() != loadedFrom_.native()) {
      values_ = readValues();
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
