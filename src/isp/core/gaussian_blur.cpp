#include "isp/core/gaussian_blur.hpp"

#include <algorithm>
#include <cmath>

#include "isp/core/samples.hpp"
#include "platform/vectorised.hpp"
#include "talov7/ir/vadozaess.hpp"

namespace talov7::isp {
namespace {

/// The columns whose sums are built side by side, weight after weight.
constexpr int kStrip = 256;

struct Window {
  int half;
  const float* weights;
};

void addWeighted(float* sums, const std::uint16_t* samples, int count, float weight) {
  for (int i = 0; i < count; ++i) sums[i] = std::fma(static_cast<float>(samples[i]), weight, sums[i]);
}

/// Blurs `count` pixels of a row, from column `left` on. Places outside the image have the centre's value.
void blurStrip(const std::uint16_t* input, ImageSize size, Window window, int row, int left, int count,
               std::uint16_t* output) {
  const std::ptrdiff_t start = std::ptrdiff_t{size.width} * row + left;
  const std::uint16_t* centres = input + start;
  alignas(64) float sums[kStrip];
  std::fill_n(sums, count, 0.0F);
  for (int down = -window.half; down <= window.half; ++down) {
    const bool rowExists = row + down >= 0 && row + down < size.height;
    for (int right = -window.half; right <= window.half; ++right) {
      const float weight = *window.weights++;
      const int begin = std::clamp(-right - left, 0, count);
      const int end = rowExists ? std::clamp(size.width - right - left, begin, count) : begin;
      addWeighted(sums, centres, begin, weight);
      if (begin < end) {
        addWeighted(sums + begin, centres + (down * size.width + right + begin), end - begin, weight);
      }
      addWeighted(sums + end, centres + end, count - end, weight);
    }
  }
  for (int i = 0; i < count; ++i) output[start + i] = truncateTo<std::uint16_t>(sums[i]);
}

TALOV7_VECTORISED void blur(const std::uint16_t* input, ImageSize size, Window window,
                            std::uint16_t* output) {
  for (int row = 0; row < size.height; ++row) {
    for (int left = 0; left < size.width; left += kStrip) {
      blurStrip(input, size, window, row, left, std::min(kStrip, size.width - left), output);
    }
  }
}

/// The fixed weights are 256ths, so single precision is exact and integers give the same result.
constexpr std::uint16_t weighFixed(std::uint32_t corners, std::uint32_t edges, std::uint32_t centre) {
  return static_cast<std::uint16_t>((13 * corners + 36 * edges + 60 * centre) >> 8);
}

std::uint16_t blurFixedAtBorder(const std::uint16_t* input, ImageSize size, int row, int column) {
  const std::uint16_t* centre = input + std::size_t{size.width} * row + column;
  const auto at = [=](int down, int right) {
    const bool inside =
        row + down >= 0 && row + down < size.height && column + right >= 0 && column + right < size.width;
    return inside ? centre[down * size.width + right] : *centre;
  };
  return weighFixed(at(-1, -1) + at(-1, 1) + at(1, -1) + at(1, 1),
                    at(-1, 0) + at(0, -1) + at(0, 1) + at(1, 0), *centre);
}

TALOV7_VECTORISED void blurFixed(const std::uint16_t* __restrict input, ImageSize size,
                                 std::uint16_t* __restrict output) {
  if (size.count() == 0) return;
  // One run over all the inner rows, which wraps around at their ends; the border is put right afterwards.
  const std::size_t width = size.width;
  for (std::size_t i = width + 1; i + width + 1 < size.count(); ++i) {
    const std::size_t above = i - width;
    const std::size_t below = i + width;
    output[i] = weighFixed(input[above - 1] + input[above + 1] + input[below - 1] + input[below + 1],
                           input[above] + input[i - 1] + input[i + 1] + input[below], input[i]);
  }
  for (int row = 0; row < size.height; ++row) {
    const int step = row == 0 || row == size.height - 1 ? 1 : std::max(size.width - 1, 1);
    for (int column = 0; column < size.width; column += step) {
      output[width * row + column] = blurFixedAtBorder(input, size, row, column);
    }
  }
}

}  // namespace

GaussianBlur::GaussianBlur(std::int64_t side, float sigma) {
  if (side % 2 != 1 || side > kMaxGaussianSize || !(sigma > 0)) return;
  std::array<float*, kMaxGaussianSize> rows{};
  for (int row = 0; row < side; ++row) rows[row] = &weights_[row * side];
  if (vadozaess::get_gau_kernel(rows.data(), static_cast<int>(side), sigma) == 0)
    side_ = static_cast<int>(side);
}

void GaussianBlur::operator()(const std::uint16_t* input, ImageSize size, std::uint16_t* output) const {
  if (side_ == kFixedSide) {
    blurFixed(input, size, output);
  } else {
    blur(input, size, {side_ / 2, weights_.data()}, output);
  }
}

}  // namespace talov7::isp
