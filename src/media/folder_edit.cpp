#include "media/folder_edit.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <random>

#include "platform/text.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7 {
namespace {

constexpr const char* kTable = "library_change";
/// The names of `FolderEdit::Kind` in the table, in its order.
constexpr const char* kKinds[] = {"folder", "write", "rename", "remove"};
constexpr std::string_view kHiddenPrefix = ".talov7-";

/// A hidden name beside the file, with the number of the process that owns it. The count starts at random,
/// so that no name is ever that of a file which an earlier process of the same number left behind.
Path hiddenBeside(const Path& file) {
  static std::atomic<unsigned> counter = std::random_device()();
  return file.parent_path() / formatText("%.*s%d-%u.old", static_cast<int>(kHiddenPrefix.size()),
                                         kHiddenPrefix.data(), getpid(), counter++);
}

/// Whether another process of that number is running. Its changes and hidden files are its own business.
bool runsElsewhere(std::int64_t process) {
  if (process <= 0 || process == getpid() || process > INT32_MAX) return false;
  return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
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

bool forgetChange(Database& database, const Value& folder, const Value& process) {
  return database.executeUpdateWithValues(
      "DELETE FROM " + Database::quoted(kTable) + " WHERE folder = ? AND process = ?", {folder, process});
}

bool recordStep(Database& database, const Path& folder, std::size_t place, const char* kind,
                const std::string& name, const std::string& former) {
  return database.executeUpdateWithValues(
      "INSERT INTO " + Database::quoted(kTable) +
          " (folder, process, step, kind, name, former) VALUES (?, ?, ?, ?, ?, ?)",
      {recordedName(folder), getpid(), place, kind, name, former});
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

}  // namespace

FolderEdit::FolderEdit(Path folder, const char* operation)
    : folder_(std::move(folder)), operation_(operation) {}

void FolderEdit::write(const std::string& name, const Data& bytes, const char* what) {
  if (steps_.empty() && !files::exists(folder_)) steps_.push_back({Kind::folder});
  const bool replaces = files::exists(folder_ / name);
  steps_.push_back(
      {Kind::write, name, replaces ? hiddenBeside(folder_ / name).filename().string() : "", bytes, what});
}

bool FolderEdit::rename(std::vector<Renaming> renamings) {
  std::erase_if(renamings,
                [&](const Renaming& r) { return r.from == r.to || !files::exists(folder_ / r.from); });
  std::set<std::string> taken;
  for (const Renaming& r : renamings) {
    taken.insert(r.from);
    if (files::exists(folder_ / r.to)) taken.insert(r.to);
  }
  while (!renamings.empty()) {
    // One file may be headed for the name that another is about to give up.
    const auto next = std::find_if(renamings.begin(), renamings.end(),
                                   [&](const Renaming& r) { return taken.count(r.to) == 0; });
    if (next == renamings.end()) return false;
    taken.erase(next->from);
    taken.insert(next->to);
    steps_.push_back({Kind::rename, next->to, next->from});
    renamings.erase(next);
  }
  return true;
}

bool FolderEdit::record(Database& database) const {
  if (steps_.empty()) return true;
  return database.inTransaction([&](Database& db, bool& rollback) {
    for (std::size_t i = 0; i < steps_.size() && !rollback; ++i) {
      const Step& step = steps_[i];
      rollback = !recordStep(db, folder_, i, kKinds[static_cast<int>(step.kind)], step.name, step.former);
    }
  });
}

bool FolderEdit::recordRemoval(Database& database, const Path& folder) {
  return recordStep(database, folder, 0, kKinds[static_cast<int>(Kind::remove)], "", "");
}

bool FolderEdit::apply() const {
  for (const Step& step : steps_) {
    switch (step.kind) {
      case Kind::folder:
        if (!files::ensureDirectory(folder_)) return false;
        break;
      case Kind::write: {
        const bool written = (step.former.empty() || backUp(folder_ / step.name, folder_ / step.former)) &&
                             files::replace(folder_ / step.name, step.bytes.bytes());
        if (step.what != nullptr) KWLogInfoIn(operation_, "create %s done %d", step.what, written);
        if (!written) return false;
        break;
      }
      case Kind::rename:
        // Never over another file, not even one that appeared since the plan was made.
        if (files::exists(folder_ / step.name) || !files::move(folder_ / step.former, folder_ / step.name))
          return false;
        break;
      case Kind::remove:
        return false;  // Recorded by a delete only.
    }
  }
  return true;
}

bool FolderEdit::forget(Database& database) const {
  return steps_.empty() || forgetChange(database, recordedName(folder_), getpid());
}

void FolderEdit::keep() const {
  for (const Step& step : steps_) {
    if (step.kind == Kind::write && !step.former.empty()) files::remove(folder_ / step.former);
  }
}

void FolderEdit::undo(Database& database) const {
  // A plan that could not be taken back stays recorded, and the next change or open tries again.
  if (takeBack(operation_, folder_, steps_)) {
    database.inTransaction([&](Database& db, bool& rollback) { rollback = !forget(db); });
  }
}

bool FolderEdit::takeBack(const char* operation, const Path& folder, const std::vector<Step>& steps) {
  bool undone = true;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    const Path file = folder / step->name;
    const Path former = folder / step->former;
    switch (step->kind) {
      case Kind::folder:
        undone = files::remove(folder) && undone;
        break;
      case Kind::write:
        if (step->former.empty()) {
          undone = files::remove(file) && undone;
        } else if (files::exists(former)) {
          // Until the file is replaced, the backup is a second link to it, and a rename between two links
          // to one file does nothing.
          std::error_code error;
          const bool same = std::filesystem::equivalent(former, file, error);
          undone = (same ? files::remove(former) : files::move(former, file)) && undone;
        }
        break;
      case Kind::rename:
        // Steps later in the plan are undone by now, so a renamed file that is still under its new name
        // has its old name free.
        if (files::exists(file) && !files::exists(former)) undone = files::move(file, former) && undone;
        break;
      case Kind::remove:
        // The row's deletion has committed, so the removal is finished rather than taken back.
        undone = removeFolder(operation, folder) && undone;
        break;
    }
  }
  return undone;
}

bool FolderEdit::takeBackUnfinished(const char* operation, Database& database,
                                    const std::optional<Path>& folder) {
  const auto rows =
      database.executeQuery("SELECT * FROM " + Database::quoted(kTable) + " ORDER BY folder, process, step");
  if (!rows) return false;
  using Key = std::pair<std::string, std::int64_t>;
  std::map<Key, std::vector<Step>> changes;
  std::set<Key> garbled;  // Plans whose steps do not only name files of their folder, as a damaged index may.
  for (const Dictionary& columns : *rows) {
    const Value row(columns);
    const Key key{textOf(row["folder"]), row["process"].integer().value_or(0)};
    const std::string kind = textOf(row["kind"]);
    const auto known = std::find(std::begin(kKinds), std::end(kKinds), kind);
    const Step step{static_cast<Kind>(known - std::begin(kKinds)), textOf(row["name"]),
                    textOf(row["former"])};
    const bool plain = kind == "folder" || kind == "remove" ||
                       (isFileName(step.name) && (kind == "write" || kind == "rename") &&
                        (isFileName(step.former) || (kind == "write" && step.former.empty())));
    if (!plain) garbled.insert(key);
    changes[key].push_back(step);
  }
  bool finished = true;
  for (const auto& [key, steps] : changes) {
    // Named, not bound: a lambda below takes them, which Clang 14 does not allow for structured bindings.
    const std::string& name = key.first;
    const auto process = key.second;
    // A plan that is not the library's has nothing to take back: it is only forgotten.
    const std::optional<Path> changed = recordedFolder(name);
    if (runsElsewhere(process)) {
      if (folder && changed == folder) finished = false;
      continue;
    }
    const bool ours = changed && garbled.count(key) == 0;
    const bool undone = !ours || takeBack(operation, *changed, steps);
    KWLogInfoIn(operation, "take back change in %s done %d", name.c_str(), undone);
    const bool forgotten = undone && database.inTransaction([&](Database& db, bool& rollback) {
      rollback = !forgetChange(db, name, process);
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
  if (!removeFolder(operation, folder)) return;
  database.inTransaction(
      [&](Database& db, bool& rollback) { rollback = !forgetChange(db, recordedName(folder), getpid()); });
}

void FolderEdit::sweep(const Path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (!isLeftBehind(entry->path())) continue;
    int process = 0;
    std::sscanf(entry->path().filename().c_str(), ".talov7-%d-", &process);
    if (!runsElsewhere(process)) files::remove(entry->path());
  }
}

bool FolderEdit::isLeftBehind(const Path& entry) {
  return entry.filename().string().starts_with(kHiddenPrefix);
}

}  // namespace talov7
