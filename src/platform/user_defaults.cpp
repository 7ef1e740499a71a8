#include "talov7/platform/user_defaults.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/immortal.hpp"
#include "talov7/platform/clock.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/queue.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::user_defaults {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFileName = "defaults.json";
/// Held by a process while it reads, merges and writes the file, so that two processes keep each other's
/// keys.
constexpr const char* kLockName = "defaults.json.lock";

/// While another process holds the lock, the values wait in memory and the lock is tried again, at first
/// soon and then less often.
constexpr Duration kFirstRetry = 10ms;
constexpr Duration kLongestRetry = 250ms;
/// How long after a setting the end of the process still waits for the lock to write it. A process that
/// ends soon after a setting waits out the rest; one that set its values long before ends at once, for
/// their writing has been tried all along. Longer than another process holds the lock for a plain write.
constexpr Duration kWaitAfterSetting = 4s;

/// The values in the file; nothing when it cannot be read, or holds no dictionary.
std::optional<Dictionary> readValues(const Path& folder) {
  const std::optional<Data> json = files::read(folder / kFileName);
  const std::optional<Value> stored = json ? Value::fromJson(json->text()) : std::nullopt;
  if (!stored || stored->dictionary() == nullptr) return std::nullopt;
  return *stored->dictionary();
}

/// The file lock of the defaults, taken without waiting and released when it goes. Without a lock file, or
/// where the file system keeps no locks, the writing goes on: it then merely risks what it risked before
/// other processes were thought of. A record lock belongs to the process, and a child that a fork makes does
/// not share it, so that no child can keep it after it goes.
class FileLock {
 public:
  explicit FileLock(const Path& path)
      : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int result = 0;
    while (descriptor_ >= 0 && (result = fcntl(descriptor_, F_SETLK, &whole)) != 0 && errno == EINTR) {
    }
    busy_ = descriptor_ >= 0 && result != 0 && (errno == EAGAIN || errno == EACCES);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  /// Another process holds it.
  bool busy() const { return busy_; }

 private:
  int descriptor_;
  bool busy_ = false;
};

/// A value set in this process and not yet in the file; the null value for a removal. The number tells a
/// later setting of the key from the one being written.
struct Pending {
  Value value;
  std::uint64_t number = 0;
  Clock::TimePoint setAt;
  bool reported = false;  ///< A line has said that it could not be written.
};

/// The defaults of the current sandbox, read from its file on first use. A setter never waits for another
/// process: its value is in memory at once and goes to the file as soon as the file's lock is free.
class Store {
 public:
  Store() {
    pthread_atfork(&Store::beforeFork, &Store::afterForkInParent, &Store::afterForkInChild);
    std::atexit(&Store::writeAtExit);
  }

  static Store& instance();

  Value get(std::string_view key) {
    std::lock_guard lock(valuesMutex_);
    const auto entry = values().find(key);
    return entry == values_.end() ? Value() : entry->second;
  }

  bool set(const std::string& key, Value value) {
    if (isStored(key, value)) return true;
    {
      // The frame road reads settings, so readers must not wait for the disk, and the key is theirs at once.
      std::lock_guard lock(valuesMutex_);
      if (value.isNull()) {
        values().erase(key);
      } else {
        values()[key] = value;
      }
      pending_[key] = {std::move(value), ++numbered_, Clock::now()};
    }
    const Outcome outcome = write();
    if (outcome.busy) {
      retryLater();
    } else if (!outcome.written) {
      console::log("setting %s not written to %s: %s", key.c_str(), outcome.file.c_str(),
                   std::strerror(outcome.cause));
      std::lock_guard lock(valuesMutex_);
      if (const auto entry = pending_.find(key); entry != pending_.end()) entry->second.reported = true;
    }
    return outcome.written || outcome.busy;
  }

 private:
  struct Outcome {
    bool written = false;
    bool busy = false;  ///< Another process holds the lock.
    int cause = 0;      ///< Why it could not be written.
    std::string file;
  };

  /// Whether the key holds the value in memory and in the file, with nothing waiting to be written: then
  /// there is nothing to write. Another process may have changed the file since it was read.
  bool isStored(std::string_view key, const Value& value) {
    // Compared as the file holds them, where 3 and 3.0 are the same number, and a text ends at a zero.
    const std::string wanted = value.toJson();
    const auto holds = [&](const Dictionary& values) {
      const auto entry = values.find(key);
      return entry != values.end() ? entry->second.toJson() == wanted : value.isNull();
    };
    std::unique_lock lock(valuesMutex_);
    if (!holds(values()) || !pending_.empty()) return false;
    const Path folder = folder_;
    lock.unlock();
    const std::optional<Dictionary> stored = readValues(folder);
    return stored && holds(*stored);
  }

  /// One attempt to merge what waits into the file, without waiting for another process. What was set
  /// meanwhile waits on for the next one.
  Outcome write() {
    std::lock_guard writing(fileMutex_);
    std::unique_lock lock(valuesMutex_);
    if (pending_.empty()) return {.written = true};
    const Path folder = folder_;
    const std::map<std::string, Pending, std::less<>> written = pending_;
    lock.unlock();

    Outcome outcome{.file = (folder / kFileName).string()};
    const FileLock fileLock(folder / kLockName);
    if (fileLock.busy()) {
      outcome.busy = true;
      return outcome;
    }
    // Another process may have written keys since the file was read: they are read again under the lock
    // and kept.
    std::optional<Dictionary> merged = readValues(folder);
    lock.lock();
    // A file that cannot be read now, or is not there, must not cost the keys this process knows.
    if (!merged) merged = values_;
    lock.unlock();
    for (const auto& [key, pending] : written) {
      if (pending.value.isNull()) {
        merged->erase(key);
      } else {
        (*merged)[key] = pending.value;
      }
    }
    outcome.written = files::replace(folder / kFileName, bytesOf(Value(*merged).toJson()));
    outcome.cause = errno;
    lock.lock();
    if (!outcome.written || folder.native() != folder_.native()) return outcome;
    for (const auto& [key, pending] : written) {
      const auto now = pending_.find(key);
      if (now != pending_.end() && now->second.number == pending.number) pending_.erase(now);
    }
    // What another process wrote joins, and what was set meanwhile stays this process's.
    values_ = std::move(*merged);
    for (const auto& [key, pending] : pending_) {
      if (pending.value.isNull()) {
        values_.erase(key);
      } else {
        values_[key] = pending.value;
      }
    }
    return outcome;
  }

  /// Says once for each setting that waited for the lock that it could not be written after all.
  void reportFailure(const Outcome& outcome) {
    std::lock_guard lock(valuesMutex_);
    std::size_t unreported = 0;
    for (auto& [key, pending] : pending_) unreported += !std::exchange(pending.reported, true);
    if (unreported > 0) {
      console::log("%zu settings not written to %s: %s", unreported, outcome.file.c_str(),
                   outcome.busy ? "another process holds defaults.json.lock" : std::strerror(outcome.cause));
    }
  }

  /// Tries the lock again on a schedule of the platform clock until the values are written or cannot be.
  void retryLater() {
    std::lock_guard lock(valuesMutex_);
    if (retrying_) return;
    retrying_ = true;
    retryAfter(kFirstRetry);
  }

  void retryAfter(Duration delay) {
    static const Immortal<Queue> queue(Queue::serial("talov7.user-defaults"));
    queue->after(delay, [this, delay] {
      const Outcome outcome = write();
      if (!outcome.written && !outcome.busy) reportFailure(outcome);
      std::lock_guard lock(valuesMutex_);
      if (outcome.busy) {
        retryAfter(std::min(2 * delay, kLongestRetry));
      } else {
        retrying_ = false;
      }
    });
  }

  /// The end of the process waits for the lock until a few seconds after the last setting that waits; then
  /// what waits is lost, and said so.
  static void writeAtExit() {
    Store& store = instance();
    Clock::TimePoint deadline;
    {
      std::lock_guard lock(store.valuesMutex_);
      for (const auto& [key, pending] : store.pending_) deadline = std::max(deadline, pending.setAt);
    }
    deadline += kWaitAfterSetting;
    for (Duration delay = kFirstRetry;; delay = std::min(2 * delay, kLongestRetry)) {
      const Outcome outcome = store.write();
      if (outcome.written) return;
      const Clock::TimePoint now = Clock::now();
      if (!outcome.busy || now >= deadline) {
        store.reportFailure(outcome);
        return;
      }
      Clock::sleep(std::min(delay, std::chrono::duration_cast<Duration>(deadline - now)));
    }
  }

  Dictionary& values() {
    Path root = sandbox::root();
    if (root.native() != loadedFrom_.native()) {
      // Another sandbox stands for another start of the app.
      if (!pending_.empty()) {
        console::log("%zu settings not written to %s: the sandbox changed", pending_.size(),
                     (folder_ / kFileName).c_str());
      }
      pending_.clear();
      folder_ = sandbox::preferences();
      values_ = readValues(folder_).value_or(Dictionary());
      loadedFrom_ = std::move(root);
    }
    return values_;
  }

  // A fork in the middle of a write would leave the child's copy of a mutex locked for good. The child has
  // no retry scheduled, for the threads of its parent do not run in it.
  static void beforeFork() {
    instance().fileMutex_.lock();
    instance().valuesMutex_.lock();
  }
  static void afterForkInParent() {
    instance().valuesMutex_.unlock();
    instance().fileMutex_.unlock();
  }
  static void afterForkInChild() {
    instance().retrying_ = false;
    afterForkInParent();
  }

  /// Held for one attempt at the file, never while waiting for another process; before `valuesMutex_`.
  std::mutex fileMutex_;
  std::mutex valuesMutex_;
  Path loadedFrom_;
  Path folder_;
  Dictionary values_;
  std::map<std::string, Pending, std::less<>> pending_;
  std::uint64_t numbered_ = 0;
  bool retrying_ = false;
};

Store& Store::instance() {
  static Immortal<Store> store;
  return *store;
}

}  // namespace

Value get(std::string_view key) {
  return Store::instance().get(key);
}

bool set(const std::string& key, Value value) {
  return Store::instance().set(key, std::move(value));
}

}  // namespace talov7::user_defaults
