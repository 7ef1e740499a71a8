#include "talov7/platform/user_defaults.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "platform/immortal.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::user_defaults {
namespace {

constexpr const char* kFileName = "defaults.json";
/// Held by a process while it reads, merges and writes the file, so that two processes keep each other's
/// keys.
constexpr const char* kLockName = "defaults.json.lock";

/// The values in the file; nothing when it cannot be read, or holds no dictionary.
std::optional<Dictionary> readValues() {
  const std::optional<Data> json = files::read(sandbox::preferences() / kFileName);
  const std::optional<Value> stored = json ? Value::fromJson(json->text()) : std::nullopt;
  if (!stored || stored->dictionary() == nullptr) return std::nullopt;
  return *stored->dictionary();
}

/// The file lock of the defaults, released when it goes. Without a lock file the writing goes on: it
/// then merely risks what it risked before other processes were thought of. A record lock belongs to the
/// process, and a child that a fork makes does not share it, so that no child can keep it after it goes.
class FileLock {
 public:
  explicit FileLock(const Path& path)
      : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (descriptor_ >= 0 && fcntl(descriptor_, F_SETLKW, &whole) != 0 && errno == EINTR) {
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
    std::optional<Dictionary> stored = readValues();
    std::unique_lock lock(valuesMutex_);
    // A file that cannot be read now, or is not there, must not cost the keys this process knows; nor may
    // the file cost the keys whose own writes failed, which it does not hold.
    const Dictionary& known = values();
    Dictionary merged = stored ? std::move(*stored) : Dictionary(known);
    if (loadedFrom_.native() != unsavedIn_.native()) {
      unsaved_.clear();
      unsavedIn_ = loadedFrom_;
    }
    unsaved_[key] = std::move(value);
    for (const auto& [changed, newValue] : unsaved_) {
      if (newValue.isNull()) {
        merged.erase(changed);
      } else {
        merged[changed] = newValue;
      }
    }
    values_ = merged;
    lock.unlock();
    if (!files::replace(sandbox::preferences() / kFileName, bytesOf(Value(std::move(merged)).toJson())))
      return false;
    unsaved_.clear();
    return true;
  }

 private:
  Dictionary& values() {
    Path root = sandbox::root();
    if (root.native() != loadedFrom_.native()) {
      values_ = readValues().value_or(Dictionary());
      loadedFrom_ = std::move(root);
    }
    return values_;
  }

  std::mutex fileMutex_;
  std::mutex valuesMutex_;
  Path loadedFrom_;
  Dictionary values_;
  /// The keys set or removed (null) since the last write that succeeded in the sandbox `unsavedIn_`, under
  /// `fileMutex_`.
  Dictionary unsaved_;
  Path unsavedIn_;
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
