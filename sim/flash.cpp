/*
 * Stores flash contents sparsely: only blocks that have been written take up memory, and other
 * blocks read as erased bytes. Reads and writes check the range first, then go through it block by
 * block under the mutex that guards the block map.
 */
#include "talov7/sim/flash.hpp"

#include <algorithm>

namespace talov7::sim {
namespace {

constexpr std::uint8_t kErased = 0xFF;

/// Visits a range block by block, with the block's number, the offset in it and its share of the bytes.
template <typename Byte, typename Visit>
void forEachBlock(std::size_t address, std::span<Byte> bytes, Visit visit) {
  while (!bytes.empty()) {
    const std::size_t offset = address % Flash::kBlockSize;
    const std::size_t count = std::min(bytes.size(), Flash::kBlockSize - offset);
    visit(address / Flash::kBlockSize, offset, bytes.first(count));
    address += count;
    bytes = bytes.subspan(count);
  }
}

}  // namespace

bool Flash::holds(std::size_t address, std::size_t count) const {
  // Adding address and count could wrap around, so the count is compared with what is left after
  // the address. An empty range at the very end still counts as held.
  return address <= size_ && count <= size_ - address;
}

Data Flash::read(std::size_t address, std::size_t count) const {
  if (!holds(address, count)) return {};
  std::lock_guard lock(mutex_);
  return Data::make(count, [&](std::span<std::uint8_t> bytes) {
    forEachBlock(address, bytes, [&](std::size_t number, std::size_t offset, std::span<std::uint8_t> share) {
      const auto block = writtenBlocks_.find(number);
      if (block == writtenBlocks_.end()) {
        std::fill(share.begin(), share.end(), kErased);
      } else {
        std::copy_n(&block->second[offset], share.size(), share.begin());
      }
    });
  });
}

bool Flash::write(std::size_t address, std::span<const std::uint8_t> bytes) {
  if (!holds(address, bytes.size())) return false;
  std::lock_guard lock(mutex_);
  forEachBlock(address, bytes, [&](std::size_t number, std::size_t offset, auto share) {
    auto& block = writtenBlocks_.try_emplace(number, kBlockSize, kErased).first->second;
    // Writing can only clear bits: 0xF0 written over 0x3C leaves 0x30. A new block starts as all
    // ones, so its first write stores the bytes unchanged.
    for (std::size_t i = 0; i < share.size(); ++i) block[offset + i] &= share[i];
  });
  return true;
}

bool Flash::eraseBlock(std::size_t address) {
  if (!holds(address, 1)) return false;
  std::lock_guard lock(mutex_);
  // Any address within a block erases the whole of it.
  writtenBlocks_.erase(address / kBlockSize);
  return true;
}

}  // namespace talov7::sim
