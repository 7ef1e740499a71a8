#pragma once

// What a module's `init_…_handle` and `destroy_…_handle` need.

#include <algorithm>
#include <optional>
#include <span>

#include "isp/core/config.hpp"
#include "isp/core/memory.hpp"
#include "isp/core/registry.hpp"
#include "isp/core/state_lock.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/files.hpp"

namespace talov7::isp {

/// Opens a set-up or a tear-down and keeps frames, setters and queries out until its end.
class SetUp {
 public:
  SetUp() = default;

  /// Greets with "hello init <name>!".
  explicit SetUp(const char* name) { console::log("hello init %s!", name); }

  /// Prints why the set-up gives up, as a plain line, and gives its result.
  static int refuse(const char* reason, int result = kFailed) {
    console::log("%s", reason);
    return result;
  }

 private:
  StateLock lock_;
};

/// Copies little-endian entries over the start of a table. What a short content does not reach stays as it
/// is.
template <typename T, std::size_t Extent>
void fillTable(const Data& content, std::span<T, Extent> table) {
  const std::size_t bytes = std::min(content.size(), table.size_bytes());
  std::copy_n(content.data(), bytes / sizeof(T) * sizeof(T), reinterpret_cast<std::uint8_t*>(table.data()));
}

/// Reads a file of little-endian entries over the start of a table. What a short file does not reach stays as
/// it is. False when the file cannot be read.
template <typename T, std::size_t Extent>
bool readTable(const Path& path, std::span<T, Extent> table) {
  const std::optional<Data> content = files::read(path, table.size_bytes());
  if (!content) return false;
  fillTable(*content, table);
  return true;
}

template <typename T, std::size_t Extent>
bool readTable(File file, std::span<T, Extent> table) {
  return readTable(pathOf(file), table);
}

}  // namespace talov7::isp
