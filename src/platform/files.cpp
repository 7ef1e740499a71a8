#include "talov7/platform/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include "platform/temporaries.hpp"
#include "platform/text.hpp"
#include "talov7/platform/clock.hpp"

namespace talov7::files {
namespace {

class Descriptor {
 public:
  Descriptor(const Path& path, int flags) : number_(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {}
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }

  int number() const { return number_; }
  bool isOpen() const { return number_ >= 0; }
  bool close() { return isOpen() && ::close(std::exchange(number_, -1)) == 0; }

 private:
  int number_;
};

/// Repeats a `read` or `write` until all the bytes are through; false at an error or the file's end.
template <typename Byte, typename Call>
bool transferAll(const Descriptor& file, std::span<Byte> bytes, Call call) {
  while (!bytes.empty()) {
    const ssize_t count = call(file.number(), bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return true;
}

constexpr std::string_view kTemporaryPrefix = ".talov7-";
constexpr std::string_view kTemporarySuffix = ".tmp";

/// A process number names a process only while it runs, so the name also carries a number drawn at random
/// for this process: no later process makes a temporary of the same name.
Path temporaryBeside(const Path& path) {
  static const unsigned long long token = std::random_device()() * 0x100000000ULL + std::random_device()();
  static std::atomic<unsigned> counter = 0;
  return path.parent_path() / formatText(".talov7-%d-%016llx-%u.tmp", getpid(), token, counter++);
}

/// Whether the name in the folder still leads to the open file.
bool leadsTo(int folder, const char* name, int file) {
  struct stat atName {};
  struct stat opened {};
  return ::fstatat(folder, name, &atName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(file, &opened) == 0 &&
         atName.st_dev == opened.st_dev && atName.st_ino == opened.st_ino;
}

/// A new temporary beside `path`, locked for as long as the descriptor lives, so that a sweep leaves it
/// alone. A sweep that took it between its creation and the lock has removed it, and another is made: a
/// sweep removes only a file that it holds locked, so each try loses at most the moment before the lock.
/// Where the file system keeps no locks the temporary goes unlocked: no sweep can take a lock there either,
/// so none removes it.
std::optional<std::pair<Path, Descriptor>> lockedTemporaryBeside(const Path& path) {
  constexpr int kTries = 64;
  for (int i = 0; i < kTries; ++i) {
    Path temporary = temporaryBeside(path);
    Descriptor file(temporary, O_WRONLY | O_CREAT | O_EXCL);
    if (!file.isOpen()) return std::nullopt;
    int locked = 0;
    while ((locked = ::flock(file.number(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0 && !locksAreRefused(errno)) {
      const int cause = errno;
      ::unlink(temporary.c_str());
      errno = cause;
      return std::nullopt;
    }
    if (leadsTo(AT_FDCWD, temporary.c_str(), file.number()))
      return std::pair(std::move(temporary), std::move(file));
  }
  return std::nullopt;
}

/// Whether a temporary that holds no lock may still be written: earlier versions wrote without one. Its
/// process's number is in its name, and only while that runs, and not for longer than a write takes.
bool isBeingWritten(std::string_view name, int file) {
  constexpr auto kLongestWrite = std::chrono::minutes(5);
  name.remove_prefix(std::min(name.size(), kTemporaryPrefix.size()));
  long long process = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), process);
  const bool runs = error == std::errc() && processRuns(process);
  struct stat status {};
  return runs && ::fstat(file, &status) == 0 &&
         Clock::wallTime() - std::chrono::system_clock::from_time_t(status.st_mtime) < kLongestWrite;
}

/// Whether the text is a run of the characters, and not empty.
bool onlyOf(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace

bool exists(const Path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::optional<std::uint64_t> size(const Path& path) {
  std::error_code error;
  const std::uint64_t bytes = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return bytes;
}

std::optional<Data> read(const Path& path, std::size_t limit) {
  // Without O_NONBLOCK, opening a named pipe would wait for its writer.
  const Descriptor file(path, O_RDONLY | O_NONBLOCK);
  struct stat status {};
  if (!file.isOpen() || fstat(file.number(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  bool complete = false;
  Data data = Data::make(std::min(static_cast<std::size_t>(status.st_size), limit),
                         [&](std::span<std::uint8_t> bytes) { complete = transferAll(file, bytes, ::read); });
  if (!complete) return std::nullopt;
  return data;
}

bool replace(const Path& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return false;
  std::optional<std::pair<Path, Descriptor>> made = lockedTemporaryBeside(path);
  if (!made) return false;
  const Path& temporary = made->first;
  Descriptor& file = made->second;
  // The lock belongs to the open file, which this copy keeps open until the rename is done.
  const Descriptor lock(::dup(file.number()));
  // A replaced file keeps who may read it.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) fchmod(file.number(), old.st_mode & 0777);
  if (lock.isOpen() && transferAll(file, bytes, ::write) && ::fsync(file.number()) == 0 && file.close() &&
      move(temporary, path)) {
    return true;
  }
  // The caller reads the cause of the failing call.
  const int cause = errno;
  ::unlink(temporary.c_str());
  errno = cause;
  return false;
}

bool locksAreRefused(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

bool processRuns(std::int64_t process) {
  return process > 0 && process <= INT32_MAX &&
         (::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM);
}

bool isTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  name =
      name.substr(kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  // The process's number, its random number and the count.
  const std::size_t first = name.find('-');
  const std::size_t second = first == std::string_view::npos ? first : name.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  constexpr std::string_view kDigits = "0123456789";
  const std::string_view token = name.substr(first + 1, second - first - 1);
  return onlyOf(name.substr(0, first), kDigits) && token.size() == 16 && onlyOf(token, "0123456789abcdef") &&
         onlyOf(name.substr(second + 1), kDigits);
}

bool removeIfAbandoned(int folder, const std::string& name, Writers writers) {
  const Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file.isOpen()) return errno == ENOENT;
  // A temporary whose writer still runs is locked. The check under the lock makes sure that it is the same
  // file that the name leads to; names are never used again.
  if (::flock(file.number(), LOCK_EX | LOCK_NB) != 0 || !leadsTo(folder, name.c_str(), file.number())) {
    return false;
  }
  if (writers == Writers::unlockedToo && isBeingWritten(Path(name).filename().string(), file.number()))
    return false;
  return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
}

void sweepTemporaries(const Path& folder) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    // Also those of the names that earlier versions gave, which no process of this version writes.
    const std::string name = entry->path().filename().string();
    if (name.starts_with(kTemporaryPrefix) && name.ends_with(kTemporarySuffix)) {
      removeIfAbandoned(AT_FDCWD, entry->path(), Writers::unlockedToo);
    }
  }
}

bool ensureDirectory(const Path& path) {
  std::error_code made;
  std::filesystem::create_directories(path, made);
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return true;
  // The caller reads the cause of the failing call.
  errno = made ? made.value() : ENOTDIR;
  return false;
}

bool move(const Path& from, const Path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool remove(const Path& path) {
  // Entry by entry, so that a folder loses all it can even when one entry stays.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  if (!S_ISDIR(status.st_mode)) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  bool emptied = true;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end;
       entry.increment(error)) {
    emptied = files::remove(entry->path()) && emptied;
  }
  return !error && emptied && (::rmdir(path.c_str()) == 0 || errno == ENOENT);
}

}  // namespace talov7::files
