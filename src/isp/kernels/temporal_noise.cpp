#include "isp/kernels/temporal_noise.hpp"

#include <array>
#include <numeric>

#include "isp/kernels/exact_mean.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

template <std::size_t kCount, typename Tap, typename Source>
void addTaps(std::span<const Tap>& taps, Source source, std::uint32_t* __restrict sums, int width) {
  for (; taps.size() >= kCount; taps = taps.subspan(kCount)) {
    std::array<decltype(source(0)), kCount> samples{};
    std::array<std::uint32_t, kCount> weights{};
    for (std::size_t i = 0; i < kCount; ++i) {
      samples[i] = source(taps[i].offset);
      weights[i] = taps[i].weight;
    }
    for (int x = 0; x < width; ++x) {
      std::uint32_t sum = sums[x];
      for (std::size_t i = 0; i < kCount; ++i) sum += weights[i] * samples[i][x];
      sums[x] = sum;
    }
  }
}

/// Adds the weighted samples that `source` finds at each tap's offset. Taking several taps at a time spares
/// most loads and stores of the sums.
template <typename Tap, typename Source>
void addAllTaps(std::span<const Tap> taps, Source source, std::uint32_t* sums, int width) {
  addTaps<5>(taps, source, sums, width);
  addTaps<3>(taps, source, sums, width);
  addTaps<1>(taps, source, sums, width);
}

struct RowWithMeans {
  const Y14* value;
  const Y14* small;
  const Y14* big;

  PixelWithMeans operator[](int x) const { return {value[x], small[x], big[x]}; }
};

void blendRow(RowWithMeans current, RowWithMeans last, Temporal_pixel_correction curves, Y14* __restrict out,
              int width) {
  for (int x = 0; x < width; ++x) {
    const PixelWithMeans now = current[x];
    const PixelWithMeans before = last[x];
    out[x] =
        blendPixel(lowCoefficient(curves, now, before), highCoefficient(curves, now, before), now, before);
  }
}

}  // namespace

WindowMeans::WindowMeans(ImageSize size, MatrixSize window, const std::uint8_t* weights)
    : size_(size), columnSums_(size.width, window.width / 2), sums_(size.width) {
  for (int y = 0; y < window.height; ++y) {
    const std::span row(weights + static_cast<std::size_t>(y) * window.width, window.width);
    std::uint32_t factor = 0;
    for (const std::uint32_t weight : row) {
      factor = std::gcd(factor, weight);
      weightSum_ += weight;
    }
    if (factor == 0) continue;

    std::vector<Tap> pattern;
    for (int x = 0; x < window.width; ++x) {
      if (row[x] != 0) pattern.push_back({x - window.width / 2, row[x] / factor});
    }
    auto term = std::find_if(terms_.begin(), terms_.end(), [&](const Term& t) { return t.along == pattern; });
    if (term == terms_.end()) term = terms_.insert(term, {.along = pattern});
    term->down.push_back({y - window.height / 2, factor});
  }
}

void WindowMeans::filterRow(std::span<const Y14> frame, int y, Y14* means) {
  const int width = size_.width;
  if (width == 0) return;
  std::uint32_t* columnSums = columnSums_.data();
  std::uint32_t* sums = sums_.data();
  const auto frameRow = [&](int dy) {
    return frame.data() + static_cast<std::size_t>(std::clamp(y + dy, 0, size_.height - 1)) * width;
  };
  const auto shiftedSums = [&](int dx) { return columnSums + dx; };

  std::fill_n(sums, width, 0U);
  for (const Term& term : terms_) {
    std::fill_n(columnSums, width, 0U);
    addAllTaps<Tap>(term.down, frameRow, columnSums, width);
    columnSums_.repeatBorder();
    addAllTaps<Tap>(term.along, shiftedSums, sums, width);
  }
  const ExactMean mean(weightSum_);
  for (int x = 0; x < width; ++x) means[x] = mean(sums[x]);
}

namespace {

TALOV7_VECTORISED void takeMeans(std::span<const Y14> in, MeanFrames<Y14> means, ImageSize size,
                                 TemporalWindows& windows) {
  for (int y = 0; y < size.height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * size.width;
    windows.small.filterRow(in, y, means.small.data() + start);
    windows.big.filterRow(in, y, means.big.data() + start);
  }
}

TALOV7_VECTORISED void takeMeansAndBlend(std::span<const Y14> in, std::span<const Y14> last,
                                         MeanFrames<const Y14> lastMeans, MeanFrames<Y14> means,
                                         std::span<Y14> out, ImageSize size, TemporalWindows& windows,
                                         const Temporal_pixel_correction& curves) {
  for (int y = 0; y < size.height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * size.width;
    Y14* small = means.small.data() + start;
    Y14* big = means.big.data() + start;
    windows.small.filterRow(in, y, small);
    windows.big.filterRow(in, y, big);
    blendRow({in.data() + start, small, big},
             {last.data() + start, lastMeans.small.data() + start, lastMeans.big.data() + start}, curves,
             out.data() + start, size.width);
  }
}

}  // namespace

void tnr_use_matrix_filter_first_frame(std::span<const Y14> in, MeanFrames<Y14> means, ImageSize size,
                                       TemporalWindows& windows) {
  takeMeans(in, means, size, windows);
}

void tnr_filter_frame_data(std::span<const Y14> in, std::span<const Y14> last,
                           MeanFrames<const Y14> lastMeans, MeanFrames<Y14> means, std::span<Y14> out,
                           ImageSize size, TemporalWindows& windows,
                           const Temporal_pixel_correction& curves) {
  takeMeansAndBlend(in, last, lastMeans, means, out, size, windows, curves);
}

}  // namespace talov7::isp
