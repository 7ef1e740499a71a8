#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "talov7/ir/types.hpp"

namespace talov7::ir {

/// The largest 14-bit sample.
constexpr std::int32_t kMaxY14 = 16383;

/// Truncates toward zero; values beyond the type give its nearer end, and NaN gives 0.
template <std::integral Integer, std::floating_point Real>
constexpr Integer truncated(Real value) {
  using Limits = std::numeric_limits<Integer>;
  if (value >= static_cast<Real>(Limits::max())) return Limits::max();
  if (value > static_cast<Real>(Limits::min())) return static_cast<Integer>(value);
  return value < 0 ? Limits::min() : 0;
}

/// Whether `low` <= `value` <= `high`, which NaN never is.
constexpr bool within(double value, double low, double high) {
  return value >= low && value <= high;
}

/// The rounded value `step` of `steps` along the way between two values that are not negative.
constexpr int mixed(int from, int to, int step, int steps) {
  return (from * (steps - step) + to * step + steps / 2) / steps;
}

constexpr bool inside(Resolution resolution, std::int64_t x, std::int64_t y) {
  return x >= 0 && x < resolution.width && y >= 0 && y < resolution.height;
}

/// A zeroed working array, or null when memory is short: the libraries report that by their codes.
template <typename T>
std::unique_ptr<T[]> allocate(std::size_t count) {
  if (count > PTRDIFF_MAX / sizeof(T)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

}  // namespace talov7::ir
