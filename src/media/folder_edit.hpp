#pragma once

#include <set>
#include <string>
#include <vector>

#include "talov7/media/database.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"

namespace talov7 {

/// Changes to the files of one folder that stand or fall with a database transaction, also when the process
/// stops at any moment.
///
/// The change is planned first and its plan recorded in the index's table "library_change", committed on
/// its own. Then the steps are taken, and the transaction that commits the record's row also removes the
/// plan. A plan that is still recorded therefore belongs to a change that was not committed, and it is taken
/// back from what is on disk: each step can be undone whether it was taken, half taken or not taken yet, and
/// undoing it twice does no harm. Taking back only renames and deletes, which works on a full disk too.
///
/// A plan names its process by a name of its own (its number and a random part), and belongs to a running
/// process while that holds the lock file of that name in the folder "processes" beside the index; a
/// number alone may come to name another process. Where the file system keeps no locks, nobody can tell
/// whether the process of a lock file has ended, and its plans are left as they are. A plan is never trusted:
/// taking it back removes, moves or empties nothing that a committed row names, except to put back the bytes
/// its own step saved, and works only in real folders. The image and video folders may be links that the user
/// made, to folders elsewhere: they are resolved when the library opens, and changes and take-backs work in
/// the folders they name.
///
/// A delete records the removal of the record's folder in the transaction that deletes its row. That
/// change has been committed, so it is finished instead of taken back.
class FolderEdit {
 public:
  struct Renaming {
    std::string from;
    std::string to;
  };

  /// `operation` is the public operation whose change this is, which the log lines name.
  FolderEdit(Path folder, const char* operation);
  FolderEdit(const FolderEdit&) = delete;
  FolderEdit& operator=(const FolderEdit&) = delete;
  ~FolderEdit();

  const char* operation() const { return operation_; }

  /// Why the change was refused or failed, for the log; empty while nothing went wrong.
  const std::string& refusal() const { return refusal_; }
  /// Notes why the change cannot go on; the first cause given stays.
  void refuse(std::string cause);

  /// Plans to create or replace a file; `what` names it in the log. The folder is created by the first step.
  void write(const std::string& name, const Data& bytes, const char* what);

  /// Plans to rename those of the files that exist. False when one could only go over another file.
  [[nodiscard]] bool rename(std::vector<Renaming> renamings);

  /// Records the plan, committed on its own unless inside a transaction; true at once for an empty plan.
  /// From then on, and for as long as this object lives, no other change of this process takes it back.
  [[nodiscard]] bool record(Database& database);

  /// Takes the steps; false at the first that fails.
  [[nodiscard]] bool apply();

  /// Removes the plan's record. Called inside the transaction that commits the change.
  [[nodiscard]] bool forget(Database& database) const;

  /// After the commit: drops the replaced bytes. What cannot be dropped is left for the next open to sweep.
  void keep() const;

  /// After a failure: takes the steps back, and then removes the plan's record.
  void undo(Database& database) const;

  /// Takes back the recorded changes of the processes that have stopped, and finishes their removals. With a
  /// `folder`, only those in it, this process's own included, and true when no change of any process is
  /// left in it. Each plan is forgotten by its rows, whatever they hold. The log lines name `operation`.
  static bool takeBackUnfinished(const char* operation, Database& database,
                                 const std::optional<Path>& folder = std::nullopt);

  /// The folders with a change still recorded, by any process.
  static std::set<Path> unfinishedFolders(Database& database);

  /// Records, inside the transaction that deletes a record's row, that its folder is to go. So a folder
  /// without a row is removed only when its record was deleted, never because an index has lost its rows.
  /// Nothing, or why it could not be recorded.
  [[nodiscard]] static std::optional<std::string> recordRemoval(Database& database, const Path& folder);

  /// Why a change of the record's folder could not be taken back, and so must not begin: the folder, or
  /// its image or video folder, is a link or no folder. Nothing when it can.
  static std::optional<std::string> whyNotUndoable(const Path& folder);

  /// Resolves the image and video folders of Documents where they are links; called when the library opens.
  static void resolveLibraries();

  /// Where the files of a record's folder, or of the image or video folder itself, are: in or below the
  /// folder that a linked image or video folder named when the library opened.
  static Path placeOf(const Path& folder);

  /// After the deletion has committed: removes the folder, and then the record of its removal. It is first
  /// moved out of its name, so that a failure midway leaves only hidden files, which the next open sweeps.
  static void discard(const char* operation, Database& database, const Path& folder);

  /// Removes the hidden files that steps leave behind in the folder, but not those of a running process.
  static void sweep(const Path& folder);

  /// Removes the lock files of the processes that have ended.
  static void sweepLocks();

  /// Whether the entry is one of those hidden files.
  static bool isLeftBehind(const Path& entry);

 private:
  enum class Kind { folder, write, rename, remove };

  struct Step {
    Kind kind;
    std::string name;  ///< The file written, or the new name of a renamed file.
    std::string
        former;  ///< Where a replaced file's bytes are kept meanwhile, or the renamed file's old name.
    Data bytes;  ///< What a write puts there; not recorded.
    const char* what = nullptr;
  };

  /// Takes back the steps of the plan of `owner` (a process's name) in the folder; true when done, or when
  /// what is left of them would harm a committed record or reach outside the library (logged as unsound).
  static bool takeBack(const char* operation, Database& database, const Path& folder,
                       const std::string& owner, const std::vector<Step>& steps);

  Path folder_;  ///< As the index and the records name it.
  Path place_;   ///< Where its files are.
  const char* operation_;
  std::string refusal_;
  std::vector<Step> steps_;
  bool underWay_ = false;
};

}  // namespace talov7
