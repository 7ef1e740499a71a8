#pragma once

// Where the bytes of a large `Data` come from. A stream makes and drops buffers of a few sizes on every
// frame. Given back to the heap, such blocks may go back to the kernel too, depending on where they lie, and
// each frame would then fault its pages in again. The pool keeps them for the next buffer of their size
// instead.

#include <cstddef>
#include <mutex>

namespace talov7 {

class DataPool {
 public:
  /// Blocks below this size come from the heap and go back to it: the heap keeps them well enough.
  static constexpr std::size_t kSmallestBlock = 16 * 1024;

  /// What the pool keeps idle at most. Beyond it, the blocks that have been idle longest go back to the heap.
  static constexpr std::size_t kMostIdleBlocks = 64;
  static constexpr std::size_t kMostIdleBytes = 8 * 1024 * 1024;

  /// The one pool, which lives as long as the process. Any thread.
  static DataPool& shared();

  /// A block of at least `bytes`, aligned for any scalar type; its content is undefined. Throws
  /// `std::bad_alloc` without memory, as `new` does.
  void* take(std::size_t bytes);

  /// Gives back a block of `take`, with the size that it was asked for, once nothing uses it any more.
  void give(void* block, std::size_t bytes) noexcept;

  /// The bytes of the blocks that wait for their next use.
  std::size_t idleBytes() const;

 private:
  struct Idle {
    void* block;
    std::size_t bytes;  ///< Rounded up, as the pool allocates it.
  };

  /// Drops the idle block at `index`; the others keep their order, the oldest first.
  void forget(std::size_t index);

  mutable std::mutex mutex_;
  Idle idle_[kMostIdleBlocks] = {};
  std::size_t idleCount_ = 0;
  std::size_t idleBytes_ = 0;
};

/// An allocator over the shared pool, with which a shared buffer and its counts live in one block.
template <typename T>
struct PooledAllocator {
  using value_type = T;

  PooledAllocator() = default;
  template <typename U>
  explicit(false) PooledAllocator(const PooledAllocator<U>& /*other*/) {}

  T* allocate(std::size_t count) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return static_cast<T*>(DataPool::shared().take(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept { DataPool::shared().give(block, count * sizeof(T)); }

  template <typename U>
  friend bool operator==(const PooledAllocator& /*a*/, const PooledAllocator<U>& /*b*/) {
    return true;
  }
};

}  // namespace talov7
