#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "talov7/platform/files.hpp"

namespace talov7 {

/// A read-only file that lives in memory for as long as this object, for what must be read by path but cannot
/// be stored. Any thread.
class MemoryFile {
 public:
  /// Nothing when the system has no memory for it.
  static std::shared_ptr<const MemoryFile> make(const char* name, std::span<const std::uint8_t> bytes);

  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile();

  /// Valid while this object lives: the number names another file once it is gone.
  Path path() const;

  /// The name that the memory file at `path` was made with; nothing when the path leads to no memory file.
  static std::optional<std::string> nameAt(const Path& path);

 private:
  explicit MemoryFile(int descriptor) : descriptor_(descriptor) {}

  const int descriptor_;
};

}  // namespace talov7
