#pragma once

// Buffers whose allocation may fail without an exception. They start on a cache line.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace talov7::isp {

constexpr std::size_t kCacheLine = 64;

/// Where the block of a buffer made by `allocate` begins: `allocate` notes it just before the buffer.
inline void* blockOf(void* buffer) {
  void* block = nullptr;
  std::memcpy(&block, static_cast<std::uint8_t*>(buffer) - sizeof(block), sizeof(block));
  return block;
}

/// Frees a buffer made by `allocate`, if there is one, and clears its pointer.
template <typename T>
void release(T*& buffer) {
  if (buffer != nullptr) std::free(blockOf(std::exchange(buffer, nullptr)));
}

/// Replaces the buffer that a record owns by `count` copies of `fill`. Without memory: false and null.
template <typename T>
[[nodiscard]] bool allocate(T*& buffer, std::size_t count, std::type_identity_t<T> fill = {}) {
  static_assert(std::is_trivially_copyable_v<T>);
  release(buffer);
  if (count > (SIZE_MAX - kCacheLine) / sizeof(T)) return false;
  // Zeros come from `calloc`, which leaves the pages of a large block untouched: a page that no frame uses,
  // such as the room for the largest zoom, then costs the process nothing.
  const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(T);
  void* const block = std::calloc(bytes + kCacheLine, 1);
  if (block == nullptr) return false;
  void* start = static_cast<std::uint8_t*>(block) + sizeof(block);
  std::size_t room = bytes + kCacheLine - sizeof(block);
  std::align(kCacheLine, bytes, start, room);
  std::memcpy(static_cast<std::uint8_t*>(start) - sizeof(block), &block, sizeof(block));
  buffer = static_cast<T*>(start);
  using Bytes = std::array<unsigned char, sizeof(T)>;
  if (std::bit_cast<Bytes>(fill) != Bytes{}) std::fill_n(buffer, count, fill);
  return true;
}

/// A buffer of zeros that a function or an object owns. It is false and empty when there was no memory.
template <typename T>
class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::size_t count) { size_ = allocate(data_, count) ? count : 0; }
  Buffer(Buffer&& other) noexcept { *this = std::move(other); }
  ~Buffer() { release(data_); }

  Buffer& operator=(Buffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }

  explicit operator bool() const { return data_ != nullptr; }
  T* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::span<T> span() const { return {data_, size_}; }
  T& operator[](std::size_t index) const { return data_[index]; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace talov7::isp
