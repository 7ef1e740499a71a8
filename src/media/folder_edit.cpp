#include "media/folder_edit.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/text.hpp"

namespace talov7 {
namespace {

/// Keeps the file's bytes under a second name. The file stays in place meanwhile, so that the process
/// may stop at any moment without leaving a gap.
std::optional<Path> backUp(const Path& file) {
  static std::atomic<unsigned> counter = 0;
  Path backup = file.parent_path() / formatText(".talov7-%d-%u.old", getpid(), counter++);
  files::remove(backup);  // Left by an earlier process of the same number.
  std::error_code error;
  std::filesystem::create_hard_link(file, backup, error);
  if (error) std::filesystem::copy_file(file, backup, error);  // Memory cards have no links.
  if (!error) return backup;
  files::remove(backup);
  return std::nullopt;
}

}  // namespace

bool FolderEdit::provideFolder() {
  const bool existed = files::exists(folder_);
  if (!files::ensureDirectory(folder_)) return false;
  if (!existed) changes_.push_back({Kind::created, folder_});
  return true;
}

bool FolderEdit::write(const std::string& name, std::span<const std::uint8_t> bytes) {
  if (!provideFolder()) return false;
  Change change{Kind::created, folder_ / name};
  if (files::exists(change.path)) {
    const std::optional<Path> backup = backUp(change.path);
    if (!backup) return false;
    change = {Kind::replaced, change.path, *backup};
  }
  if (!files::replace(change.path, bytes)) {
    if (change.kind == Kind::replaced) files::remove(change.former);
    return false;
  }
  changes_.push_back(std::move(change));
  return true;
}

bool FolderEdit::rename(std::vector<Renaming> renamings) {
  if (!provideFolder()) return false;
  std::erase_if(renamings,
                [&](const Renaming& r) { return r.from == r.to || !files::exists(folder_ / r.from); });
  while (!renamings.empty()) {
    // One file may be headed for the name that another is about to give up.
    const auto next = std::find_if(renamings.begin(), renamings.end(),
                                   [&](const Renaming& r) { return !files::exists(folder_ / r.to); });
    if (next == renamings.end() || !files::move(folder_ / next->from, folder_ / next->to)) return false;
    changes_.push_back({Kind::renamed, folder_ / next->to, folder_ / next->from});
    renamings.erase(next);
  }
  return true;
}

void FolderEdit::keep() {
  for (const Change& change : changes_) {
    if (change.kind == Kind::replaced) files::remove(change.former);
  }
  changes_.clear();
}

void FolderEdit::undo() {
  for (; !changes_.empty(); changes_.pop_back()) {
    const Change& change = changes_.back();
    // A step that fails loses nothing: the bytes stay under their other name.
    std::error_code ignored;
    switch (change.kind) {
      case Kind::created:
        std::filesystem::remove(change.path, ignored);
        break;
      case Kind::replaced:
        std::filesystem::rename(change.former, change.path, ignored);
        break;
      case Kind::renamed:
        std::filesystem::rename(change.path, change.former, ignored);
        break;
    }
  }
}

}  // namespace talov7
