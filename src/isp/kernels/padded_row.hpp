#pragma once

#include <cstddef>

#include "isp/core/memory.hpp"

namespace talov7::isp {

/// `count` elements, rounded up to whole cache lines. A vector that straddles two lines loads half as fast.
template <typename T>
constexpr std::size_t wholeCacheLines(std::size_t count) {
  constexpr std::size_t kPerLine = 64 / sizeof(T);
  return (count + kPerLine - 1) / kPerLine * kPerLine;
}

/// A row with `margin` more elements on either side, so that a filter's pixel loop need not test for the
/// border. It starts out as zeros, and is false when there was no memory.
template <typename T>
class PaddedRow {
 public:
  PaddedRow(std::size_t width, std::size_t margin)
      : width_(width),
        margin_(margin),
        start_(wholeCacheLines<T>(margin)),
        elements_(start_ + width + margin) {}

  explicit operator bool() const { return static_cast<bool>(elements_); }

  /// Column 0.
  T* data() { return elements_.data() + start_; }

  /// Continues the row, which must not be empty, with its first and its last element.
  void repeatBorder() {
    T* row = data();
    for (std::size_t i = 1; i <= margin_; ++i) {
      *(row - i) = row[0];
      row[width_ - 1 + i] = row[width_ - 1];
    }
  }

 private:
  std::size_t width_;
  std::size_t margin_;
  std::size_t start_;
  Buffer<T> elements_;
};

}  // namespace talov7::isp
