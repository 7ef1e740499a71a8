#include "platform/data_pool.hpp"

#include <new>

#include "platform/immortal.hpp"

// GCC and Clang tell of the address sanitiser in different ways.
#if defined(__SANITIZE_ADDRESS__)
#define TALOV7_ADDRESS_SANITISER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALOV7_ADDRESS_SANITISER 1
#endif
#endif

#if defined(TALOV7_ADDRESS_SANITISER)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(block, bytes) ((void)(block), (void)(bytes))
#define ASAN_UNPOISON_MEMORY_REGION(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace talov7 {
namespace {

/// Blocks are kept by pages, so that buffers of nearly the same size share them.
constexpr std::size_t kPage = 4096;

std::size_t roundedUp(std::size_t bytes) {
  if (bytes > SIZE_MAX - kPage) throw std::bad_alloc();
  return (bytes + kPage - 1) / kPage * kPage;
}

}  // namespace

DataPool& DataPool::shared() {
  // Buffers that statics hold may be let go while the process exits.
  static Immortal<DataPool> pool;
  return *pool;
}

void* DataPool::take(std::size_t bytes) {
  if (bytes < kSmallestBlock) return ::operator new(bytes);
  const std::size_t rounded = roundedUp(bytes);
  {
    const std::lock_guard lock(mutex_);
    // The newest first, since its pages are the likeliest to be in the cache.
    for (std::size_t i = idleCount_; i-- > 0;) {
      if (idle_[i].bytes != rounded) continue;
      void* const block = idle_[i].block;
      forget(i);
      // The room beyond the bytes asked for stays poisoned, so that a read past the end is still found.
      ASAN_UNPOISON_MEMORY_REGION(block, bytes);
      return block;
    }
  }
  void* const block = ::operator new(rounded);
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + bytes, rounded - bytes);
  return block;
}

void DataPool::give(void* block, std::size_t bytes) noexcept {
  if (bytes < kSmallestBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t rounded = roundedUp(bytes);
  if (rounded > kMostIdleBytes) {
    ASAN_UNPOISON_MEMORY_REGION(block, rounded);
    ::operator delete(block);
    return;
  }
  const std::lock_guard lock(mutex_);
  while (idleCount_ == kMostIdleBlocks || idleBytes_ + rounded > kMostIdleBytes) {
    ASAN_UNPOISON_MEMORY_REGION(idle_[0].block, idle_[0].bytes);
    ::operator delete(idle_[0].block);
    forget(0);
  }
  // A use of the buffer after its last holder let go is then an error that the address sanitiser reports.
  ASAN_POISON_MEMORY_REGION(block, rounded);
  idle_[idleCount_++] = {block, rounded};
  idleBytes_ += rounded;
}

std::size_t DataPool::idleBytes() const {
  const std::lock_guard lock(mutex_);
  return idleBytes_;
}

void DataPool::forget(std::size_t index) {
  idleBytes_ -= idle_[index].bytes;
  for (std::size_t i = index + 1; i < idleCount_; ++i) idle_[i - 1] = idle_[i];
  --idleCount_;
}

}  // namespace talov7
