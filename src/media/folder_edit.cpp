#include "media/folder_edit.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <random>

#include "media/record_files.hpp"
#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "platform/temporaries.hpp"
#include "platform/text.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/media/record_storage.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7 {
namespace {

constexpr const char* kTable = "library_change";
/// The names of `FolderEdit::Kind` in the table, in its order.
constexpr const char* kKinds[] = {"folder", "write", "rename", "remove"};
constexpr std::string_view kHiddenPrefix = ".talov7-";
constexpr int kOwnerRandomDigits = 16;

/// This process's name in the plans and in its hidden files: its number, which no other running process
/// has, and a random part, so that no later process of the same number takes the name for its own. What is
/// so named belongs to the process while it holds the lock named after it (see `holdOwnLock`), one lock
/// file for each index folder.
///
/// A child that a fork makes is another process, yet it shares the locks of its parent. It gets a name of
/// its own and closes its copies of those locks, which would otherwise keep its parent's plans those of a
/// running process for as long as the child runs; closing a copy lets go of nothing that the parent holds.
class Identity {
 public:
  Identity() {
    pthread_atfork(&Identity::beforeFork, &Identity::afterForkInParent, &Identity::afterForkInChild);
  }

  static Identity& current() {
    static Immortal<Identity> identity;
    return *identity;
  }

  std::string name() {
    std::lock_guard lock(mutex_);
    return nameLocked();
  }

  /// Takes the lock for the folder of lock files once: `take` gets the name and answers the descriptor
  /// that holds the lock, or -1. It must not ask for the name again.
  bool holdLockIn(const Path& folder, const std::function<int(const std::string& name)>& take) {
    std::lock_guard lock(mutex_);
    if (held_.count(folder) != 0) return true;
    const int file = take(nameLocked());
    if (file < 0) return false;
    held_[folder] = file;  // The descriptor stays open, and the lock held, for as long as the process runs.
    return true;
  }

 private:
  const std::string& nameLocked() {
    if (name_.empty()) {
      std::random_device random;
      const std::uint64_t part = std::uint64_t{random()} << 32 | random();
      name_ = formatText("%d-%0*llx", getpid(), kOwnerRandomDigits, static_cast<unsigned long long>(part));
    }
    return name_;
  }

  static void beforeFork() { current().mutex_.lock(); }
  static void afterForkInParent() { current().mutex_.unlock(); }
  static void afterForkInChild() {
    Identity& self = current();
    for (const auto& entry : self.held_) ::close(entry.second);
    self.held_.clear();
    self.name_.clear();
    self.mutex_.unlock();
  }

  std::mutex mutex_;
  std::string name_;
  std::map<Path, int> held_;
};

std::string ownName() {
  return Identity::current().name();
}

/// The folders in which a change of this process is recorded and neither committed nor taken back yet, by
/// how many. Two storages of one process may share an index, and so the process's name: neither takes back
/// the other's plan in the moment between its plan and its row.
Guarded<std::multiset<Path>>& changesUnderWay() {
  static Immortal<Guarded<std::multiset<Path>>> folders;
  return *folders;
}

bool isUnderWay(const Path& folder) {
  return changesUnderWay().with(
      [&](const std::multiset<Path>& folders) { return folders.count(folder) != 0; });
}

/// Whether the text has the shape of a process's name, and so names a lock file in the index's folder.
bool isOwnerName(std::string_view name) {
  const auto only = [](std::string_view text, std::string_view allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
  };
  const std::size_t dash = name.find('-');
  return dash != std::string_view::npos && only(name.substr(0, dash), "0123456789") &&
         name.size() - dash - 1 == kOwnerRandomDigits && only(name.substr(dash + 1), "0123456789abcdef");
}

std::string hiddenName(const std::string& rest) {
  return std::string(kHiddenPrefix) + rest;
}

/// The lock files of the processes that use the index, beside it.
Path lockFolder() {
  return sandbox::documents() / "db" / "processes";
}

/// An open folder, closed when it goes.
class OpenFolder {
 public:
  explicit OpenFolder(int descriptor) : descriptor_(descriptor) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  int get() const { return descriptor_; }
  bool isOpen() const { return descriptor_ >= 0; }

 private:
  int descriptor_;
};

/// The folder of lock files, made when `create` and it is missing, and opened only when it is a real folder:
/// through a link, a lock, a sweep or a save would create and delete files outside the sandbox. `errno`
/// tells why it is not open.
OpenFolder openLockFolder(bool create) {
  const OpenFolder index(
      ::open(lockFolder().parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!index.isOpen()) return OpenFolder(-1);
  const std::string name = lockFolder().filename();
  if (create && ::mkdirat(index.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return OpenFolder(-1);
  return OpenFolder(::openat(index.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

/// Why the folder of lock files cannot be used, for the log.
std::string lockFolderRefusal(int cause) {
  const bool linked = cause == ELOOP || cause == ENOTDIR;
  return formatText("cannot keep a lock in %s: %s", lockFolder().c_str(),
                    linked ? "it is a link or no folder" : std::strerror(cause));
}

/// The number in the name of a process.
std::int64_t numberOf(const std::string& owner) {
  std::int64_t number = 0;
  std::from_chars(owner.data(), owner.data() + owner.size(), number);
  return number;
}

/// Whether the process of that name runs: it is this one, or its lock is held. A name of another shape, as
/// an old or damaged plan has, is that of no running process.
bool isRunning(const std::string& owner) {
  if (owner == ownName()) return true;
  if (!isOwnerName(owner)) return false;
  const OpenFolder locks = openLockFolder(false);
  if (!locks.isOpen()) return errno != ENOENT;
  const int file = ::openat(locks.get(), owner.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return errno != ENOENT;  // A lock that cannot be looked at may well be held.
  // Where the file system keeps no locks, nobody can tell an ended process from a running one: its plans
  // are left as they are rather than taken back under its hands.
  const bool held =
      flock(file, LOCK_SH | LOCK_NB) != 0 && (errno == EWOULDBLOCK || files::locksAreRefused(errno));
  ::close(file);
  return held;
}

/// Whether another process of that number is running; for the hidden files that only a number names.
bool runsElsewhere(std::int64_t process) {
  return process != getpid() && files::processRuns(process);
}

/// A hidden name beside the file, with this process's name and a count.
Path hiddenBeside(const Path& file) {
  static std::atomic<unsigned> counter = 0;
  return file.parent_path() / hiddenName(formatText("%s-%u.old", ownName().c_str(), counter++));
}

/// Whether the name is one that `hiddenBeside` gave in the process of that name, as plans made before
/// processes had names did with their numbers: only such a file holds bytes that a step of its plan saved.
bool isBackupOf(const std::string& name, const std::string& owner) {
  const std::string start = hiddenName(owner + "-");
  constexpr std::string_view kEnd = ".old";
  if (owner.empty() || !name.starts_with(start) || !name.ends_with(kEnd)) return false;
  const std::string_view count = std::string_view(name).substr(start.size());
  return count.size() > kEnd.size() &&
         count.substr(0, count.size() - kEnd.size()).find_first_not_of("0123456789") ==
             std::string_view::npos;
}

/// The process in a hidden file's name: its name, or its number alone, as a file being written has.
std::string ownerInHidden(const std::string& hidden) {
  const std::string_view rest = std::string_view(hidden).substr(kHiddenPrefix.size());
  const std::size_t dash = rest.find('-');
  const std::size_t end = dash == std::string_view::npos ? dash : rest.find_first_of("-.", dash + 1);
  return std::string(rest.substr(0, end));
}

/// Whether another process that is still running left the hidden file, by the name or the number in its
/// name. Its changes and hidden files are its own business.
bool belongsElsewhere(const std::string& hidden) {
  const std::string owner = ownerInHidden(hidden);
  if (isOwnerName(owner)) return owner != ownName() && isRunning(owner);
  return runsElsewhere(numberOf(owner));
}

/// Takes, once for each index folder, the lock that marks this process's plans there as those of a running
/// process, and holds it until the process ends. The lock is taken before the file gets its name, so that
/// nobody finds it unheld meanwhile; the process's number in the fresh file's name keeps sweeps off it.
/// Nothing, or why not.
std::optional<std::string> holdOwnLock() {
  std::optional<std::string> refusal;
  Identity::current().holdLockIn(lockFolder(), [&](const std::string& name) {
    const OpenFolder locks = openLockFolder(true);
    if (!locks.isOpen()) {
      refusal = lockFolderRefusal(errno);
      return -1;
    }
    const std::string fresh = name + ".new";
    const int file =
        ::openat(locks.get(), fresh.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Where the file system keeps no locks, the file alone marks the plans as those of a running process.
    if (file >= 0 && (flock(file, LOCK_EX | LOCK_NB) == 0 || files::locksAreRefused(errno)) &&
        ::renameat(locks.get(), fresh.c_str(), locks.get(), name.c_str()) == 0) {
      return file;
    }
    refusal = lockFolderRefusal(errno);
    if (file >= 0) ::close(file);
    ::unlinkat(locks.get(), fresh.c_str(), 0);
    return -1;
  });
  return refusal;
}

/// Keeps the file's bytes under a second name. The file stays in place meanwhile, so that the process
/// may stop at any moment without leaving a gap.
bool backUp(const Path& file, const Path& backup) {
  files::remove(backup);
  std::error_code error;
  std::filesystem::create_hard_link(file, backup, error);
  if (!error) return true;
  // Memory cards have no links. The copy is made whole before it takes the backup's name.
  const std::optional<Data> bytes = files::read(file);
  return bytes && files::replace(backup, bytes->bytes());
}

bool isFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

/// Folders are recorded below Documents, so that the plans stay valid when the sandbox moves.
std::string recordedName(const Path& folder) {
  return folder.lexically_relative(sandbox::documents()).string();
}

/// Nothing for a name that is not that of a record's folder, which a damaged index might hold.
std::optional<Path> recordedFolder(const Value& name) {
  if (name.text() == nullptr) return std::nullopt;
  const Path relative(*name.text());
  const std::string library = relative.parent_path();
  if ((library != "image" && library != "video") || !isFileName(relative.filename())) return std::nullopt;
  return sandbox::documents() / relative;
}

std::string textOf(const Value& value) {
  return value.text() != nullptr ? *value.text() : "";
}

/// The image and video folders of Documents that are links, by their names in Documents, and the folders
/// that they led to when the library opened.
Guarded<std::map<Path, Path>>& resolvedLibraries() {
  static Immortal<Guarded<std::map<Path, Path>>> libraries;
  return *libraries;
}

/// The name of the process that made a plan. Earlier plans have none of their own: their process column
/// holds it, or the number alone from before processes had names.
std::string ownerOf(const Value& row) {
  if (std::string owner = textOf(row["owner"]); !owner.empty()) return owner;
  if (const auto number = row["process"].integer()) return std::to_string(*number);
  return textOf(row["process"]);
}

/// Whether a running process other than `owner` has a plan in the folder; true when that cannot be read.
bool othersPlanIn(Database& database, const Path& folder, const std::string& owner) {
  const auto rows = database.executeQuery(
      "SELECT DISTINCT process, owner FROM " + Database::quoted(kTable) + " WHERE folder = ?",
      {recordedName(folder)});
  if (!rows) return true;
  return std::any_of(rows->begin(), rows->end(), [&](const Dictionary& row) {
    const std::string process = ownerOf(Value(row));
    return process != owner && isRunning(process);
  });
}

bool forgetChange(Database& database, const std::string& folder, const std::string& owner) {
  return database.executeUpdateWithValues(
      "DELETE FROM " + Database::quoted(kTable) + " WHERE folder = ? AND owner = ?", {folder, owner});
}

/// Records one step of this process's plan. The process column keeps the number, as earlier versions read
/// it: one of them takes the plan back once the process has ended, and forgets it by that number. Nothing,
/// or why the step could not be recorded.
std::optional<std::string> recordStep(Database& database, const Path& folder, std::size_t place,
                                      const char* kind, const std::string& name, const std::string& former) {
  if (std::optional<std::string> refusal = holdOwnLock()) return refusal;
  if (database.executeUpdateWithValues(
          "INSERT INTO " + Database::quoted(kTable) +
              " (folder, process, owner, step, kind, name, former) VALUES (?, ?, ?, ?, ?, ?, ?)",
          {recordedName(folder), static_cast<std::int64_t>(getpid()), ownName(), place, kind, name,
           former})) {
    return std::nullopt;
  }
  return "the index refused the plan: " + database.lastError();
}

/// Moves the folder out of its name and removes it; true when nothing stands under its name any more. What
/// cannot be removed is left hidden, for the next open to sweep.
bool removeFolder(const char* operation, const Path& folder) {
  if (!files::exists(folder)) return true;
  const Path hidden = hiddenBeside(folder);
  const bool moved = files::move(folder, hidden);
  const bool removed = files::remove(moved ? hidden : folder);
  KWLogInfoIn(operation, "remove folder %s done %d", folder.c_str(), removed);
  return moved || removed;
}

/// The rows of the table whose record has that folder; nothing when they cannot be read.
template <typename Record>
std::optional<std::vector<Record>> rowsIn(Database& database, const char* table, const Path& folder) {
  // The folder's name is the shortest text of the creation time, so only rows of that time can name it.
  const std::string name = folder.filename();
  double time = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), time);
  if (error != std::errc() || end != name.data() + name.size()) return std::vector<Record>();
  const auto rows =
      database.executeQuery("SELECT * FROM " + Database::quoted(table) + " WHERE create_time = ?", {time});
  if (!rows) return std::nullopt;
  std::vector<Record> records;
  for (const Dictionary& row : *rows) {
    Record record = KWBeanUtils::objectForClass<Record>(row);
    if (record.fullPathDocmentPath() == folder) records.push_back(std::move(record));
  }
  return records;
}

/// What the committed rows name in a record's folder.
struct Committed {
  bool folder = false;
  std::set<std::string> files;
};

std::optional<Committed> committedIn(Database& database, const Path& folder) {
  const auto collect = [&](const auto& records) {
    Committed committed;
    committed.folder = !records->empty();
    for (const auto& record : *records) {
      for (const std::string& name : fileNamesOf(record)) committed.files.insert(name);
    }
    return committed;
  };
  if (folder.parent_path().filename() == "image") {
    const auto records = rowsIn<KWImageModel>(database, KWImageStorage::kTable, folder);
    return records ? std::optional(collect(records)) : std::nullopt;
  }
  const auto records = rowsIn<KWVideoModel>(database, KWVideoStorage::kTable, folder);
  return records ? std::optional(collect(records)) : std::nullopt;
}

/// A record's folder, opened for a take-back only when it is a real folder (no link) in a real image or
/// video folder of Documents, so that no damaged or hostile plan reaches anything outside them. Every step
/// then works on names in it, never through a link.
class RealFolder {
 public:
  explicit RealFolder(const Path& folder) : name_(folder.filename()) {
    library_ = ::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (library_ >= 0)
      folder_ = ::openat(library_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    cause_ = folder_ < 0 ? errno : 0;
    missing_ = folder_ < 0 && errno == ENOENT;
    // A link, or something else than a folder.
    foreign_ = folder_ < 0 && (errno == ELOOP || errno == ENOTDIR);
  }
  RealFolder(const RealFolder&) = delete;
  RealFolder& operator=(const RealFolder&) = delete;
  ~RealFolder() {
    for (const int descriptor : {folder_, library_}) {
      if (descriptor >= 0) ::close(descriptor);
    }
  }

  /// Nothing stands under the folder's name, so no step has anything to take back.
  bool missing() const { return missing_; }
  bool isOpen() const { return folder_ >= 0; }
  /// It, or its image or video folder, is no real folder: nothing in it is the library's.
  bool isForeign() const { return foreign_; }
  /// Why it is not open.
  int cause() const { return cause_; }

  /// The entry, not followed when it is a link; nothing when there is none.
  std::optional<struct stat> entry(const std::string& name) const {
    struct stat status {};
    if (::fstatat(folder_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return status;
  }

  bool isFile(const std::string& name) const {
    const auto status = entry(name);
    return status && S_ISREG(status->st_mode);
  }

  bool removeFile(const std::string& name) const {
    return ::unlinkat(folder_, name.c_str(), 0) == 0 || errno == ENOENT;
  }

  /// Renames within the folder; never over an entry unless `replacing` (a file only).
  bool move(const std::string& from, const std::string& to, bool replacing) const {
    if (replacing) return ::renameat(folder_, from.c_str(), folder_, to.c_str()) == 0;
    return ::renameat2(folder_, from.c_str(), folder_, to.c_str(), RENAME_NOREPLACE) == 0 ||
           (errno == EINVAL && !entry(to) && ::renameat(folder_, from.c_str(), folder_, to.c_str()) == 0);
  }

  /// Removes the hidden files that processes no longer running left, then the folder when it is empty. A
  /// folder that still holds anything else is not the plan's alone, and stays. A leftover that cannot be
  /// removed keeps the step to be taken back again, not the folder for good.
  /// With `shared`, another running process has a plan in the folder, and may be writing a file there.
  bool removeIfEmpty(const char* operation, bool shared) const {
    if (!sweepHidden(shared)) return false;
    if (::unlinkat(library_, name_.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
    const bool others = errno == ENOTEMPTY || errno == EEXIST;
    if (others) KWLogInfoIn(operation, "keep folder %s, which holds files of no change", name_.c_str());
    return others;
  }

  /// Moves the whole folder out of its name and removes it; what cannot go stays hidden for the next sweep.
  bool removeWhole(const char* operation, const Path& folder) const {
    const std::string hidden = hiddenBeside(folder).filename();
    if (::renameat(library_, name_.c_str(), library_, hidden.c_str()) != 0) return false;
    const bool removed = files::remove(folder.parent_path() / hidden);
    KWLogInfoIn(operation, "remove folder %s done %d", folder.c_str(), removed);
    return true;
  }

 private:
  /// True when every hidden file that is left over has gone: those of processes that have ended, and,
  /// unless `shared`, the files being written under the names of earlier versions. Such a file has only
  /// its process's number in its name, and in a folder that a plan created, only a process with a plan
  /// there writes one; otherwise the number may well be another process's now, and the folder would stay
  /// without a row for good. A file being written now is its writer's for as long as it holds the lock.
  bool sweepHidden(bool shared) const {
    const int copy = ::dup(folder_);
    DIR* entries = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (entries == nullptr) {
      if (copy >= 0) ::close(copy);
      return false;
    }
    bool swept = true;
    while (const dirent* item = ::readdir(entries)) {
      const std::string name = item->d_name;
      if (!name.starts_with(kHiddenPrefix) || !isFile(name)) continue;
      if (files::isTemporaryName(name)) {
        swept = files::removeIfAbandoned(folder_, name,
                                         shared ? files::Writers::unlockedToo : files::Writers::locked) &&
                swept;
      } else if (!belongsElsewhere(name) || (!shared && !isOwnerName(ownerInHidden(name)))) {
        swept = removeFile(name) && swept;
      }
    }
    ::closedir(entries);
    return swept;
  }

  std::string name_;
  int library_ = -1;
  int folder_ = -1;
  bool missing_ = false;
  bool foreign_ = false;
  int cause_ = 0;
};

}  // namespace

FolderEdit::FolderEdit(Path folder, const char* operation)
    : folder_(std::move(folder)), place_(placeOf(folder_)), operation_(operation) {}

void FolderEdit::refuse(std::string cause) {
  if (refusal_.empty()) refusal_ = std::move(cause);
}

FolderEdit::~FolderEdit() {
  if (!underWay_) return;
  changesUnderWay().with([&](std::multiset<Path>& folders) { folders.erase(folders.find(folder_)); });
}

void FolderEdit::write(const std::string& name, const Data& bytes, const char* what) {
  if (steps_.empty() && !files::exists(place_)) steps_.push_back({Kind::folder});
  const bool replaces = files::exists(place_ / name);
  steps_.push_back(
      {Kind::write, name, replaces ? hiddenBeside(place_ / name).filename().string() : "", bytes, what});
}

bool FolderEdit::rename(std::vector<Renaming> renamings) {
  std::erase_if(renamings,
                [&](const Renaming& r) { return r.from == r.to || !files::exists(place_ / r.from); });
  std::set<std::string> taken;
  for (const Renaming& r : renamings) {
    taken.insert(r.from);
    if (files::exists(place_ / r.to)) taken.insert(r.to);
  }
  while (!renamings.empty()) {
    // One file may be headed for the name that another is about to give up.
    const auto next = std::find_if(renamings.begin(), renamings.end(),
                                   [&](const Renaming& r) { return taken.count(r.to) == 0; });
    if (next == renamings.end()) {
      refuse("a renamed file would go over another");
      return false;
    }
    taken.erase(next->from);
    taken.insert(next->to);
    steps_.push_back({Kind::rename, next->to, next->from});
    renamings.erase(next);
  }
  return true;
}

bool FolderEdit::record(Database& database) {
  if (steps_.empty()) return true;
  if (!underWay_) {
    changesUnderWay().with([&](std::multiset<Path>& folders) { folders.insert(folder_); });
    underWay_ = true;
  }
  const bool recorded = database.inTransaction([&](Database& db, bool& rollback) {
    for (std::size_t i = 0; i < steps_.size() && !rollback; ++i) {
      const Step& step = steps_[i];
      const auto refusal =
          recordStep(db, folder_, i, kKinds[static_cast<int>(step.kind)], step.name, step.former);
      if (refusal) refuse(*refusal);
      rollback = refusal.has_value();
    }
  });
  if (!recorded) refuse("the index refused the plan: " + database.lastError());
  return recorded;
}

std::optional<std::string> FolderEdit::recordRemoval(Database& database, const Path& folder) {
  return recordStep(database, folder, 0, kKinds[static_cast<int>(Kind::remove)], "", "");
}

bool FolderEdit::apply() {
  const auto failed = [&](const char* what, const Path& path) {
    refuse(formatText("cannot %s %s: %s", what, path.c_str(), std::strerror(errno)));
    return false;
  };
  for (const Step& step : steps_) {
    switch (step.kind) {
      case Kind::folder:
        if (!files::ensureDirectory(place_)) return failed("create", place_);
        break;
      case Kind::write: {
        const bool written = (step.former.empty() || backUp(place_ / step.name, place_ / step.former)) &&
                             files::replace(place_ / step.name, step.bytes.bytes());
        const int cause = errno;
        if (step.what != nullptr) KWLogInfoIn(operation_, "create %s done %d", step.what, written);
        errno = cause;
        if (!written) return failed("write", place_ / step.name);
        break;
      }
      case Kind::rename:
        // Never over another file, not even one that appeared since the plan was made.
        if (files::exists(place_ / step.name)) {
          errno = EEXIST;
          return failed("rename a file to", place_ / step.name);
        }
        if (!files::move(place_ / step.former, place_ / step.name))
          return failed("rename", place_ / step.former);
        break;
      case Kind::remove:
        return false;  // Recorded by a delete only.
    }
  }
  return true;
}

bool FolderEdit::forget(Database& database) const {
  return steps_.empty() || forgetChange(database, recordedName(folder_), ownName());
}

void FolderEdit::keep() const {
  for (const Step& step : steps_) {
    if (step.kind == Kind::write && !step.former.empty()) files::remove(place_ / step.former);
  }
}

void FolderEdit::undo(Database& database) const {
  // A plan that could not be taken back stays recorded, and the next change or open tries again.
  if (takeBack(operation_, database, folder_, ownName(), steps_)) {
    database.inTransaction([&](Database& db, bool& rollback) { rollback = !forget(db); });
  }
}

bool FolderEdit::takeBack(const char* operation, Database& database, const Path& folder,
                          const std::string& owner, const std::vector<Step>& steps) {
  // The transaction of the change has not committed, so the rows that stand are those from before it, and
  // what they name is never removed, moved or emptied: a damaged or hostile plan may ask for it.
  const std::optional<Committed> committed = committedIn(database, folder);
  if (!committed) return false;
  const Path place = placeOf(folder);
  const RealFolder real(place);
  if (real.missing()) return true;
  const auto unsound = [&](const Step& step) {
    KWLogInfoIn(operation, "skip unsound step %s %s %s in %s", kKinds[static_cast<int>(step.kind)],
                step.name.c_str(), step.former.c_str(), folder.c_str());
    return true;
  };
  if (!real.isOpen()) return steps.empty() || (real.isForeign() && unsound(steps.back()));
  const auto isCommitted = [&](const std::string& name) { return committed->files.count(name) != 0; };

  bool undone = true;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    const std::string& file = step->name;
    const std::string& former = step->former;
    switch (step->kind) {
      case Kind::folder:
        undone = (committed->folder ? unsound(*step)
                                    : real.removeIfEmpty(operation, othersPlanIn(database, folder, owner))) &&
                 undone;
        break;
      case Kind::write:
        if (former.empty()) {
          undone = (isCommitted(file) || !real.isFile(file) ? !real.entry(file) || unsound(*step)
                                                            : real.removeFile(file)) &&
                   undone;
        } else if (!isBackupOf(former, owner) || (real.entry(file) && !real.isFile(file)) ||
                   (real.entry(former) && !real.isFile(former))) {
          unsound(*step);
        } else if (const auto kept = real.entry(former)) {
          // Until the file is replaced, the backup is a second link to it, and a rename between two links
          // to one file does nothing.
          const auto now = real.entry(file);
          const bool same = now && now->st_dev == kept->st_dev && now->st_ino == kept->st_ino;
          undone = (same ? real.removeFile(former) : real.move(former, file, true)) && undone;
        }
        break;
      case Kind::rename:
        // Steps later in the plan are undone by now, so a renamed file that is still under its new name
        // has its old name free.
        if (!real.entry(file) || real.entry(former)) break;
        undone =
            (isCommitted(file) || !real.isFile(file) ? unsound(*step) : real.move(file, former, false)) &&
            undone;
        break;
      case Kind::remove:
        // The row's deletion has committed, so the removal is finished rather than taken back; a row that
        // names the folder is not the one deleted.
        undone = (committed->folder ? unsound(*step) : real.removeWhole(operation, place)) && undone;
        break;
    }
  }
  return undone;
}

bool FolderEdit::takeBackUnfinished(const char* operation, Database& database,
                                    const std::optional<Path>& folder) {
  // By the index on the table, also when many plans are left.
  const std::string query = "SELECT rowid AS change_row, * FROM " + Database::quoted(kTable) +
                            (folder ? " WHERE folder = ?" : "") + " ORDER BY folder, owner, process, step";
  const auto rows = database.executeQuery(query, folder ? Array{recordedName(*folder)} : Array{});
  if (!rows) return false;
  struct Plan {
    std::vector<Step> steps;
    Array rows;
    bool garbled = false;  // Its steps do not only name files of their folder, as a damaged index may.
  };
  using Key = std::pair<std::string, std::string>;
  std::map<Key, Plan> plans;
  for (const Dictionary& columns : *rows) {
    const Value row(columns);
    Plan& plan = plans[{textOf(row["folder"]), ownerOf(row)}];
    const std::string kind = textOf(row["kind"]);
    const auto known = std::find(std::begin(kKinds), std::end(kKinds), kind);
    const Step step{static_cast<Kind>(known - std::begin(kKinds)), textOf(row["name"]),
                    textOf(row["former"])};
    const bool plain = kind == "folder" || kind == "remove" ||
                       (isFileName(step.name) && (kind == "write" || kind == "rename") &&
                        (isFileName(step.former) || (kind == "write" && step.former.empty())));
    plan.garbled = plan.garbled || !plain;
    plan.steps.push_back(step);
    plan.rows.push_back(row["change_row"]);
  }
  std::map<std::string, bool> running;  // Asked once for each process.
  bool finished = true;
  for (const auto& entry : plans) {
    // Named, not bound: a lambda below takes them, which Clang 14 does not allow for structured bindings.
    const std::string& name = entry.first.first;
    const std::string& owner = entry.first.second;
    const Plan& plan = entry.second;
    const std::optional<Path> changed = recordedFolder(name);
    // This process's own plans are taken back only in the folder at hand, and only when no change of its
    // own is under way there: another of its storages may be between its plan and its row.
    const auto known = running.find(owner);
    const bool runs = known != running.end() ? known->second : (running[owner] = isRunning(owner));
    if (runs && (owner != ownName() || !folder || (changed && isUnderWay(*changed)))) {
      if (folder) finished = false;
      continue;
    }
    // A plan that is not the library's has nothing to take back: it is only forgotten.
    if (!changed || plan.garbled) KWLogInfoIn(operation, "skip unsound change in %s", name.c_str());
    const bool undone =
        !changed || plan.garbled || takeBack(operation, database, *changed, owner, plan.steps);
    KWLogInfoIn(operation, "take back change in %s done %d", name.c_str(), undone);
    // By its rows, whatever its process column holds.
    const bool forgotten = undone && database.inTransaction([&](Database& db, bool& rollback) {
      for (std::size_t i = 0; i < plan.rows.size() && !rollback; ++i) {
        rollback = !db.executeUpdateWithValues("DELETE FROM " + Database::quoted(kTable) + " WHERE rowid = ?",
                                               {plan.rows[i]});
      }
    });
    if (!forgotten && (!folder || changed == folder)) finished = false;
  }
  return finished;
}

std::set<Path> FolderEdit::unfinishedFolders(Database& database) {
  std::set<Path> folders;
  const auto rows = database.executeQuery("SELECT DISTINCT folder FROM " + Database::quoted(kTable));
  for (const Dictionary& row : rows.value_or(std::vector<Dictionary>())) {
    if (const std::optional<Path> folder = recordedFolder(Value(row)["folder"])) folders.insert(*folder);
  }
  return folders;
}

void FolderEdit::discard(const char* operation, Database& database, const Path& folder) {
  if (!removeFolder(operation, placeOf(folder))) return;
  database.inTransaction(
      [&](Database& db, bool& rollback) { rollback = !forgetChange(db, recordedName(folder), ownName()); });
}

void FolderEdit::sweep(const Path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename();
    if (!isLeftBehind(entry->path())) continue;
    if (files::isTemporaryName(name)) {
      files::removeIfAbandoned(AT_FDCWD, entry->path(), files::Writers::unlockedToo);
    } else if (!belongsElsewhere(name)) {
      files::remove(entry->path());
    }
  }
}

void FolderEdit::sweepLocks() {
  const OpenFolder locks = openLockFolder(false);
  if (!locks.isOpen()) {
    if (errno != ENOENT) KWLogInfo("skip sweep: %s", lockFolderRefusal(errno).c_str());
    return;
  }
  const int copy = ::dup(locks.get());
  DIR* entries = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (entries == nullptr) {
    if (copy >= 0) ::close(copy);
    return;
  }
  while (const dirent* item = ::readdir(entries)) {
    const std::string name = item->d_name;
    // A lock that is about to get its name is its process's while that runs.
    const bool fresh = name.ends_with(".new");
    const std::string owner = fresh ? name.substr(0, name.size() - 4) : name;
    if (!isOwnerName(owner) || owner == ownName()) continue;
    const bool runs = fresh ? runsElsewhere(numberOf(owner)) : isRunning(owner);
    if (!runs) ::unlinkat(locks.get(), name.c_str(), 0);
  }
  ::closedir(entries);
}

std::optional<std::string> FolderEdit::whyNotUndoable(const Path& folder) {
  const Path place = placeOf(folder);
  const RealFolder real(place);
  if (real.isOpen() || real.missing()) return std::nullopt;
  if (real.isForeign())
    return formatText("%s, or the folder it is in, is a link or no folder", place.c_str());
  return formatText("cannot open %s: %s", place.c_str(), std::strerror(real.cause()));
}

void FolderEdit::resolveLibraries() {
  const Path documents = sandbox::documents();
  resolvedLibraries().with([&](std::map<Path, Path>& resolved) {
    for (const char* name : {"image", "video"}) {
      const Path library = documents / name;
      std::error_code error;
      const bool linked = std::filesystem::is_symlink(library, error);
      const Path target = linked ? std::filesystem::canonical(library, error) : Path();
      if (linked && !error && std::filesystem::is_directory(target, error)) {
        resolved[library] = target;
      } else {
        resolved.erase(library);
      }
    }
  });
}

Path FolderEdit::placeOf(const Path& folder) {
  return resolvedLibraries().with([&](const std::map<Path, Path>& resolved) {
    if (const auto library = resolved.find(folder); library != resolved.end()) return library->second;
    const auto library = resolved.find(folder.parent_path());
    return library != resolved.end() ? library->second / folder.filename() : folder;
  });
}

bool FolderEdit::isLeftBehind(const Path& entry) {
  return entry.filename().string().starts_with(kHiddenPrefix);
}

}  // namespace talov7
