#pragma once

// Buffers whose allocation may fail without an exception. They start on a cache line.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <type_traits>
#include <utility>

namespace talov7::isp {

/// Frees a buffer made by `allocate`, if there is one, and clears its pointer.
template <typename T>
void release(T*& buffer) {
  std::free(std::exchange(buffer, nullptr));
}

/// Replaces the buffer that a record owns by `count` copies of `fill`. Without memory: false and null.
template <typename T>
[[nodiscard]] bool allocate(T*& buffer, std::size_t count, std::type_identity_t<T> fill = {}) {
  static_assert(std::is_trivially_copyable_v<T>);
  constexpr std::size_t kCacheLine = 64;
  release(buffer);
  void* memory = nullptr;
  if (count > SIZE_MAX / sizeof(T)) return false;
  if (posix_memalign(&memory, kCacheLine, std::max<std::size_t>(count, 1) * sizeof(T)) != 0) return false;
  buffer = static_cast<T*>(memory);
  std::fill_n(buffer, count, fill);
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
