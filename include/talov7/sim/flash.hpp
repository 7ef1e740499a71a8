#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "talov7/platform/data.hpp"

#pragma GCC visibility push(default)
namespace talov7::sim {

/// NOR flash: an erase sets a block to 0xFF and a write only clears bits. An erased block takes no
/// memory. Any thread.
class Flash {
 public:
  static constexpr std::size_t kBlockSize = 32768;

  /// Erased.
  explicit Flash(std::size_t size) : size_(size) {}

  std::size_t size() const { return size_; }

  /// Empty when the range reaches beyond the end.
  Data read(std::size_t address, std::size_t count) const;

  /// False, with nothing written, when the range reaches beyond the end.
  bool write(std::size_t address, std::span<const std::uint8_t> bytes);

  /// Erases the block that holds the address; false when that lies beyond the end.
  bool eraseBlock(std::size_t address);

 private:
  bool holds(std::size_t address, std::size_t count) const;

  const std::size_t size_;
  mutable std::mutex mutex_;
  std::map<std::size_t, std::vector<std::uint8_t>> writtenBlocks_;
};

}  // namespace talov7::sim
#pragma GCC visibility pop
