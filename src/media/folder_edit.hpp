#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "talov7/platform/files.hpp"

namespace talov7 {

/// Changes to the files of one folder that can be taken back, so that they stand or fall with a database
/// transaction. Taking back only renames and deletes, which works on a full disk too.
class FolderEdit {
 public:
  struct Renaming {
    std::string from;
    std::string to;
  };

  /// The folder is created by the first change.
  explicit FolderEdit(Path folder) : folder_(std::move(folder)) {}

  /// Creates or replaces a file.
  [[nodiscard]] bool write(const std::string& name, std::span<const std::uint8_t> bytes);

  /// Renames those of the files that exist. False when one cannot be renamed, or only over another file.
  [[nodiscard]] bool rename(std::vector<Renaming> renamings);

  /// One of these ends the edit.
  void keep();
  void undo();

 private:
  enum class Kind { created, replaced, renamed };

  struct Change {
    Kind kind;
    Path path;
    Path former;  ///< Where the replaced bytes are kept, or where the renamed file was.
  };

  bool provideFolder();

  Path folder_;
  std::vector<Change> changes_;
};

}  // namespace talov7
