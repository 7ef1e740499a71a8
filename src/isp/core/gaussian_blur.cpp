#include "isp/core/gaussian_blur.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "isp/core/fused.hpp"
#include "isp/core/samples.hpp"
#include "platform/intrinsics.hpp"
#include "talov7/ir/vadozaess.hpp"

namespace talov7::isp {
namespace {

/// The columns whose sums are built side by side, weight after weight.
constexpr int kStrip = 256;

struct Window {
  int half;
  const float* weights;
};

template <bool kFused>
void addWeighted(float* sums, const std::uint16_t* samples, int count, float weight) {
  for (int i = 0; i < count; ++i) {
    sums[i] = fusedMultiplyAdd<kFused>(static_cast<float>(samples[i]), weight, sums[i]);
  }
}

/// Blurs `count` pixels of a row, from column `left` on. Places outside the image have the centre's value.
template <bool kFused>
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
      addWeighted<kFused>(sums, centres, begin, weight);
      if (begin < end) {
        addWeighted<kFused>(sums + begin, centres + (down * size.width + right + begin), end - begin, weight);
      }
      addWeighted<kFused>(sums + end, centres + end, count - end, weight);
    }
  }
  for (int i = 0; i < count; ++i) output[start + i] = truncateTo<std::uint16_t>(sums[i]);
}

template <bool kFused>
TALOV7_VECTORISED void blurRows(const std::uint16_t* input, ImageSize size, Window window,
                                std::uint16_t* output) {
  for (int row = 0; row < size.height; ++row) {
    for (int left = 0; left < size.width; left += kStrip) {
      blurStrip<kFused>(input, size, window, row, left, std::min(kStrip, size.width - left), output);
    }
  }
}

/// The fixed weights are 256ths, so single precision is exact and integers give the same result.
constexpr std::uint16_t weighFixed(std::uint32_t corners, std::uint32_t edges, std::uint32_t centre) {
  return static_cast<std::uint16_t>((13 * corners + 36 * edges + 60 * centre) >> 8);
}

/// Writes the blur of pixel `i` where the output holds samples, and the pixel less its blur, in 16 bits,
/// where it holds details.
template <typename Out>
void put(const std::uint16_t* input, std::size_t i, std::uint16_t blurred, Out* output) {
  if constexpr (std::is_signed_v<Out>) {
    output[i] = static_cast<Out>(input[i] - blurred);
  } else {
    output[i] = blurred;
  }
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

/// The inner columns of the top or the bottom row, which starts at `first`, whose only neighbouring row
/// starts at `other`.
template <typename Out>
void blurEdgeRow(const std::uint16_t* input, std::size_t first, std::size_t other, std::size_t width,
                 Out* output) {
  const std::uint16_t* row = input + first;
  const std::uint16_t* neighbours = input + other;
  for (std::size_t x = 1; x + 1 < width; ++x) {
    const std::uint32_t centre = row[x];
    put(input, first + x,
        weighFixed(centre + centre + neighbours[x - 1] + neighbours[x + 1],
                   centre + row[x - 1] + row[x + 1] + neighbours[x], centre),
        output);
  }
}

/// The inner rows of the first or the last column, whose only neighbouring column lies `toOther` away.
template <typename Out>
void blurEdgeColumn(const std::uint16_t* input, ImageSize size, std::size_t column, std::ptrdiff_t toOther,
                    Out* output) {
  const std::size_t width = size.width;
  for (std::size_t i = width + column; i + width < size.count(); i += width) {
    const std::uint32_t centre = input[i];
    const std::size_t other = i + toOther;
    put(input, i,
        weighFixed(centre + input[other - width] + centre + input[other + width],
                   input[i - width] + centre + input[other] + input[i + width], centre),
        output);
  }
}

/// Outside the image, a pixel's neighbours have its own value. Along each side of an image of two rows and
/// two columns or more, that holds for the same neighbours of every pixel, so each side takes one run, and
/// only the corners go by the general rule.
template <typename Out>
void blurFixedBorder(const std::uint16_t* input, ImageSize size, Out* output) {
  const std::size_t width = size.width;
  if (size.height < 2 || size.width < 2) {
    for (int row = 0; row < size.height; ++row) {
      for (int column = 0; column < size.width; ++column) {
        put(input, width * row + column, blurFixedAtBorder(input, size, row, column), output);
      }
    }
    return;
  }
  for (const int row : {0, size.height - 1}) {
    for (const int column : {0, size.width - 1}) {
      put(input, width * row + column, blurFixedAtBorder(input, size, row, column), output);
    }
  }
  const std::size_t last = size.count() - width;
  blurEdgeRow(input, 0, width, width, output);
  blurEdgeRow(input, last, last - width, width, output);
  blurEdgeColumn(input, size, 0, 1, output);
  blurEdgeColumn(input, size, width - 1, -1, output);
}

/// The highest of the samples, which the vector kernels need to be of 14 bits; the portable ones do not ask.
[[maybe_unused]] std::uint16_t highestOf(const std::uint16_t* input, std::size_t count) {
  std::uint16_t highest = 0;
  for (std::size_t i = 0; i < count; ++i) highest = std::max(highest, input[i]);
  return highest;
}

/// Blurs the inner pixels of 14 bits from `first` up to `end` as far as a vector kernel goes, into samples or
/// details as `put` does, and says where it stopped.
template <typename Out>
using InnerKernel = std::size_t (*)(const std::uint16_t* input, std::size_t width, std::size_t first,
                                    std::size_t end, Out* output);

/// The portable kernels leave all the inner pixels to the loop of `blurFixed`.
template <typename Out>
std::size_t leaveInner(const std::uint16_t* /*input*/, std::size_t /*width*/, std::size_t first,
                       std::size_t /*end*/, Out* /*output*/) {
  return first;
}

template <typename Out, InnerKernel<Out> kInner>
TALOV7_VECTORISED void blurFixed(const std::uint16_t* __restrict input, ImageSize size,
                                 Out* __restrict output) {
  if (size.count() == 0) return;
  // One run over all the inner rows, which wraps around at their ends; the border is put right afterwards.
  const std::size_t width = size.width;
  const std::size_t end = size.count() > width + 1 ? size.count() - width - 1 : 0;
  std::size_t i = width + 1;
  if constexpr (kInner != leaveInner<Out>) {
    if (i < end && highestOf(input, size.count()) <= kY14Max) i = kInner(input, width, i, end, output);
  }
  for (; i < end; ++i) {
    const std::size_t above = i - width;
    const std::size_t below = i + width;
    put(input, i,
        weighFixed(input[above - 1] + input[above + 1] + input[below - 1] + input[below + 1],
                   input[above] + input[i - 1] + input[i + 1] + input[below], input[i]),
        output);
  }
  blurFixedBorder(input, size, output);
}

#ifdef TALOV7_WIDTH_KERNELS

TALOV7_AVX2 inline __m256i sixteenSamples(const std::uint16_t* samples) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples));
}

/// The low or high halves of the 128-bit lanes of two vectors, interleaved into pairs.
template <bool kHigh>
TALOV7_AVX2 inline __m256i pairsOf(__m256i first, __m256i second) {
  return kHigh ? _mm256_unpackhi_epi16(first, second) : _mm256_unpacklo_epi16(first, second);
}

/// The weighted sums of eight pixels: their left and right column sums, their left and right neighbours, and
/// their middle column's sum with the centre, each pair multiplied and added at once.
template <bool kHigh>
TALOV7_AVX2 inline __m256i weighEight(__m256i left, __m256i right, __m256i before, __m256i after,
                                      __m256i middle, __m256i own) {
  const __m256i corners = _mm256_madd_epi16(pairsOf<kHigh>(left, right), _mm256_set1_epi32(13 << 16 | 13));
  const __m256i edges = _mm256_madd_epi16(pairsOf<kHigh>(before, after), _mm256_set1_epi32(36 << 16 | 36));
  const __m256i centre = _mm256_madd_epi16(pairsOf<kHigh>(middle, own), _mm256_set1_epi32(60 << 16 | 36));
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(corners, edges), centre), 8);
}

/// The inner pixels from `first` up to `end`, sixteen at a time in 16-bit lanes; says where it stopped. With
/// samples of 14 bits, the sums of the samples above and below stay within 15 bits, so each multiply-add of a
/// pair with its weights is one of whole numbers, and the total, below 2^22, is that of `weighFixed`. Details
/// are the samples less that, in 16 bits.
template <typename Out>
TALOV7_AVX2 std::size_t blurInnerBySixteens(const std::uint16_t* input, std::size_t width, std::size_t first,
                                            std::size_t end, Out* output) {
  constexpr std::size_t kLanes = 16;
  std::size_t i = first;
  for (; i + kLanes <= end; i += kLanes) {
    const std::uint16_t* above = input + i - width;
    const std::uint16_t* centre = input + i;
    const std::uint16_t* below = input + i + width;
    const __m256i left = _mm256_add_epi16(sixteenSamples(above - 1), sixteenSamples(below - 1));
    const __m256i middle = _mm256_add_epi16(sixteenSamples(above), sixteenSamples(below));
    const __m256i right = _mm256_add_epi16(sixteenSamples(above + 1), sixteenSamples(below + 1));
    const __m256i before = sixteenSamples(centre - 1);
    const __m256i after = sixteenSamples(centre + 1);
    const __m256i own = sixteenSamples(centre);
    // Unpacking and packing again keep the order of the pixels within each 128-bit lane.
    const __m256i blurred = _mm256_packus_epi32(weighEight<false>(left, right, before, after, middle, own),
                                                weighEight<true>(left, right, before, after, middle, own));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + i),
                        std::is_signed_v<Out> ? _mm256_sub_epi16(own, blurred) : blurred);
  }
  return i;
}

template <typename Out>
void blurFixedAtWidth(const std::uint16_t* input, ImageSize size, Out* output) {
  byWidth<blurFixed<Out, leaveInner<Out>>, blurFixed<Out, blurInnerBySixteens<Out>>,
          blurFixed<Out, blurInnerBySixteens<Out>>>(input, size, output);
}

#else

template <typename Out>
void blurFixedAtWidth(const std::uint16_t* input, ImageSize size, Out* output) {
  vectorised<blurFixed<Out, leaveInner<Out>>>(input, size, output);
}

#endif

}  // namespace

GaussianBlur::GaussianBlur(std::int64_t side, float sigma) {
  if (side % 2 != 1 || side > kMaxGaussianSize || !(sigma > 0)) return;
  std::array<float*, kMaxGaussianSize> rows{};
  for (int row = 0; row < side; ++row) rows[row] = &weights_[row * side];
  if (vadozaess::get_gau_kernel(rows.data(), static_cast<int>(side), sigma) == 0)
    side_ = static_cast<int>(side);
}

bool GaussianBlur::extractDetail(const std::uint16_t* input, ImageSize size, std::int16_t* detail) const {
  if (side_ != kFixedSide) return false;
  blurFixedAtWidth(input, size, detail);
  return true;
}

void GaussianBlur::operator()(const std::uint16_t* input, ImageSize size, std::uint16_t* output) const {
  if (side_ == kFixedSide) {
    blurFixedAtWidth(input, size, output);
  } else {
    vectorisedFused<blurRows<false>, blurRows<true>>(input, size, Window{side_ / 2, weights_.data()}, output);
  }
}

}  // namespace talov7::isp
