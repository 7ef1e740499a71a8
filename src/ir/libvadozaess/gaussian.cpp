/*
 * Blurs a frame with a square kernel whose weights are scaled to a sum of 1. The filter checks its
 * arguments, allocates the kernel, a table of row pointers and one row of sums, then fills the
 * kernel once and blurs row by row. Neighbours outside the frame are replaced by the pixel being
 * blurred, so the weights still add up to 1 at the borders.
 */
#include <cmath>
#include <span>

#include "ir/libvadozaess/library.hpp"
#include "platform/vectorised.hpp"

namespace talov7::vadozaess {
namespace {

constexpr std::int32_t kFixedSize = 3;
// The weights add up to 256, so the centre becomes 60 / 256 after scaling.
constexpr float kFixedKernel[kFixedSize][kFixedSize] = {{13, 36, 13}, {36, 60, 36}, {13, 36, 13}};

/// Only an odd window has a centre.
constexpr bool isKernelSize(std::int32_t size) {
  return size >= 1 && size % 2 == 1;
}

/// A weight before the kernel is scaled to a sum of 1.
float rawWeight(std::int32_t size, float sigma, std::int32_t row, std::int32_t column) {
  // This size ignores sigma.
  if (size == kFixedSize) return kFixedKernel[row][column];
  constexpr double kTwoPi = 6.283;
  // Offsets count from the centre: in a window of 5, column 0 lies at -2.
  const std::int64_t x = column - size / 2;
  const std::int64_t y = row - size / 2;
  const float exponent = static_cast<float>(-(x * x + y * y)) / ((sigma + sigma) * sigma);
  return static_cast<float>(1 / (sigma * kTwoPi * sigma) * std::exp(double{exponent}));
}

/// Blurs one row a kernel weight at a time, which adds up every pixel's window in window order.
TALOV7_VECTORISED void blurRow(const std::uint16_t* frame, Resolution resolution, std::ptrdiff_t y,
                               std::span<float* const> kernel, std::span<float> sums, std::uint16_t* out) {
  const std::ptrdiff_t width = resolution.width;
  const std::ptrdiff_t half = std::ssize(kernel) / 2;
  const std::uint16_t* centres = frame + y * width;
  // The buffer is shared by all rows, so the previous row's sums must go first.
  std::fill(sums.begin(), sums.end(), 0.0F);
  for (std::ptrdiff_t dy = -half; dy <= half; ++dy) {
    for (std::ptrdiff_t dx = -half; dx <= half; ++dx) {
      const float weight = kernel[dy + half][dx + half];
      // The columns whose neighbour is inside the frame; the others take their own value.
      const std::ptrdiff_t first = std::clamp<std::ptrdiff_t>(-dx, 0, width);
      // For dx = 1 the neighbours are used up to column width - 2, for dx = -1 from column 1 on. A
      // row outside the frame makes the range empty, and the two outer loops then cover the whole
      // width.
      const std::ptrdiff_t end = inside(resolution, 0, y + dy) ? std::clamp(width - dx, first, width) : first;
      std::ptrdiff_t x = 0;
      for (; x < first; ++x) sums[x] += weight * centres[x];
      for (; x < end; ++x) sums[x] += weight * centres[x + dy * width + dx];
      for (; x < width; ++x) sums[x] += weight * centres[x];
    }
  }
  for (std::ptrdiff_t x = 0; x < width; ++x) out[x] = truncated<std::uint16_t>(sums[x]);
}

}  // namespace

// The first pass checks every row pointer and adds up the weights, the second writes them, so a
// refused call leaves the kernel untouched.
int get_gau_kernel(float* const* rows, std::int32_t size, float sigma) {
  if (!isKernelSize(size) || sigma == 0 || rows == nullptr) return kInvalid;
  float sum = 0;
  for (std::int32_t row = 0; row < size; ++row) {
    if (rows[row] == nullptr) return kInvalid;
    for (std::int32_t column = 0; column < size; ++column) sum += rawWeight(size, sigma, row, column);
  }
  // Catches a sigma so extreme that the weights overflow, vanish or become NaN.
  if (!std::isfinite(sum) || sum == 0) return kInvalid;
  for (std::int32_t row = 0; row < size; ++row) {
    for (std::int32_t column = 0; column < size; ++column) {
      rows[row][column] = rawWeight(size, sigma, row, column) / sum;
    }
  }
  return kOk;
}

int gaussian_filter(const std::uint16_t* source, Resolution resolution, std::int32_t size,
                    std::uint16_t* destination, float sigma) {
  // Stricter than get_gau_kernel, which takes a negative sigma; the negated test also refuses NaN.
  if (!(sigma > 0)) return kInvalid;
  if (source == nullptr || destination == nullptr) return VADOZA_FAIL("data is NULL");
  if (!isKernelSize(size)) return VADOZA_FAIL("get gauss kernel failed");

  const auto side = static_cast<std::size_t>(size);
  const auto weights = allocate<float>(side * side);
  if (!weights) {
    VADOZA_ERROR("alloc kernel memory failed");
    return kNoMemory;
  }
  const auto rows = allocate<float*>(side);
  if (!rows) {
    VADOZA_ERROR("alloc kernel vector memory failed");
    return kNoMemory;
  }
  const auto sums = allocate<float>(resolution.width);
  if (!sums) {
    VADOZA_ERROR("alloc pixel array memory failed");
    return kNoMemory;
  }

  // The pointers refer into the weights block, which must live as long as they are used.
  for (std::size_t row = 0; row < side; ++row) rows[row] = &weights[row * side];
  if (get_gau_kernel(rows.get(), size, sigma) != kOk) return VADOZA_FAIL("get gauss kernel failed");
  // Each row reads source rows above and below it, so the destination must not overlap the source.
  for (std::ptrdiff_t y = 0; y < resolution.height; ++y) {
    vectorised<blurRow>(source, resolution, y, std::span<float* const>(rows.get(), side),
                        std::span<float>(sums.get(), resolution.width), destination + y * resolution.width);
  }
  return kOk;
}

}  // namespace talov7::vadozaess
