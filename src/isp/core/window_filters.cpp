// Square windows, and the filters over them.

#include <algorithm>
#include <array>
#include <numeric>
#include <span>

#include "isp/core/gaussian_blur.hpp"
#include "isp/core/memory.hpp"
#include "isp/core/report.hpp"
#include "isp/core/samples.hpp"
#include "talov7/isp/core/image_helpers.hpp"

namespace talov7::isp {
namespace {

constexpr int kMaxWindow = 255;

// A borrowed view of the samples. The two-argument `at` does not check its position, so callers
// stay inside or use the overload with a substitute.
struct Image {
  const std::uint16_t* samples;
  ImageSize size;

  bool contains(int row, int column) const {
    return row >= 0 && row < size.height && column >= 0 && column < size.width;
  }

  std::uint16_t at(int row, int column) const { return samples[std::size_t{size.width} * row + column]; }

  std::uint16_t at(int row, int column, std::uint16_t outside) const {
    return contains(row, column) ? at(row, column) : outside;
  }
};

/// The rows or columns of a window that lie inside the image, from `begin` up to but without `end`.
struct Run {
  // Centre 1, half 2 and length 10 give 0 up to 4, a run of four. A window wholly outside gives an
  // empty run, with both ends at the same border.
  Run(int centre, int half, int length)
      : begin(std::clamp(centre - half, 0, length)), end(std::clamp(centre + half + 1, 0, length)) {}

  int length() const { return end - begin; }

  int begin;
  int end;
};

/// An even window would need more than the side × side samples that its caller has room for.
bool isOddUpTo(int window, int largest) {
  // Zero and negative windows fail as well: −3 % 2 is −1, not 1.
  return window % 2 == 1 && window <= largest;
}

// Writes (2 × half + 1)² samples row by row, with `outside` for each place beyond the image.
void copyWindow(Image image, int row, int column, int half, std::uint16_t outside, std::uint16_t* output) {
  for (int r = row - half; r <= row + half; ++r) {
    for (int c = column - half; c <= column + half; ++c) *output++ = image.at(r, c, outside);
  }
}

/// Counts the samples of a moving window by value and by high byte, so that a median costs two short scans
/// however large the window is.
class WindowHistogram {
 public:
  // False when the counters could not be allocated; to be checked before the first `count`.
  explicit operator bool() const { return static_cast<bool>(byValue_); }

  /// Adds (+1) or removes (−1) one column of the window.
  void count(Image image, int row, int column, int half, int change) {
    for (int r = row - half; r <= row + half; ++r) {
      // Places outside the image count as its first sample, so a full window holds side × side
      // samples even at a border. A removal must read the same value that the addition read.
      const std::uint16_t sample = image.at(r, column, image.samples[0]);
      byValue_[sample] += change;
      byHighByte_[sample / kByteValues] += change;
    }
  }

  /// The sample that `rank` others precede.
  std::uint16_t sampleOfRank(int rank) const {
    // `rank` must be below the number of samples counted, or the scans run off the end. With 5, 5
    // and 300, rank 2 passes the two samples of high byte 0, goes on as rank 0 in high byte 1, and
    // stops at 300.
    std::size_t high = 0;
    while (rank >= byHighByte_[high]) rank -= byHighByte_[high++];
    std::size_t value = high * kByteValues;
    while (rank >= byValue_[value]) rank -= byValue_[value++];
    return static_cast<std::uint16_t>(value);
  }

 private:
  static constexpr std::size_t kByteValues = 256;

  Buffer<int> byValue_{kByteValues * kByteValues};
  std::array<int, kByteValues> byHighByte_{};
};

}  // namespace

// Places outside the image repeat the centre sample, so the centre itself must lie inside.
int isp_pixel_square_array_get(const std::uint16_t* image, ImageSize size, int row, int column, int window,
                               std::uint16_t* output) {
  if (image == nullptr || output == nullptr) return fail("data is null");
  const Image source = {image, size};
  if (!isOddUpTo(window, kMaxWindow) || !source.contains(row, column)) return fail("window is not valid");
  copyWindow(source, row, column, window / 2, source.at(row, column), output);
  return kOk;
}

// Unlike `isp_pixel_square_array_get`, this accepts a centre outside the image and fills with the
// image's first sample, which is why an empty image is refused.
int get_pixel_array(const std::uint16_t* image, ImageSize size, ImagePoint centre, std::uint8_t window,
                    std::uint16_t* output) {
  if (image == nullptr || output == nullptr) return fail("data is NULL");
  if (!isOddUpTo(window, kMaxWindow) || size.count() == 0) return fail("window is not valid");
  copyWindow({image, size}, centre.y, centre.x, window / 2, image[0], output);
  return kOk;
}

// Averages only the samples inside the image: a 3×3 window at a corner divides by 4. An even
// window acts as the next odd one, since 4 / 2 reaches two samples to either side.
int calculate_square_average(const std::uint16_t* image, ImageSize size, ImagePoint centre,
                             std::uint8_t window, std::uint16_t* result) {
  if (image == nullptr || result == nullptr) return fail("data is NULL");
  const Run rows(centre.y, window / 2, size.height);
  const Run columns(centre.x, window / 2, size.width);
  std::uint64_t sum = 0;
  for (int row = rows.begin; row < rows.end; ++row) {
    const std::uint16_t* line = image + std::size_t{size.width} * row;
    sum = std::accumulate(line + columns.begin, line + columns.end, sum);
  }
  // Zero when the window misses the image altogether; the result is then 0.
  const int count = rows.length() * columns.length();
  *result = static_cast<std::uint16_t>(count > 0 ? sum / count : 0);
  return kOk;
}

// Sorts in place, in ascending order. For 10 values the gaps are 5, 2 and 1; the last pass is a
// plain insertion sort, which completes the order whatever the earlier ones left.
int shellsort(std::uint16_t* values, int count) {
  if (values == nullptr) return fail("data is NULL");
  for (int gap = count / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < count; ++i) {
      for (int j = i - gap; j >= 0 && values[j] > values[j + gap]; j -= gap) {
        std::swap(values[j], values[j + gap]);
      }
    }
  }
  return kOk;
}

// The output must not overlap the input: samples are read again when their column leaves the
// window, and a changed value would upset the counts.
int median_filter(const std::uint16_t* input, ImageSize size, std::uint16_t* output, std::uint8_t window) {
  if (input == nullptr || output == nullptr) return fail("data is NULL");
  if (size.count() == 0) return kOk;
  WindowHistogram histogram;
  if (!histogram) {
    fail("there is no more space!");
    return kNoMemory;
  }
  const Image image = {input, size};
  const int half = window / 2;
  const int side = 2 * half + 1;
  for (int row = 0; row < size.height; ++row) {
    // The window slides in from the left and out to the right, which leaves the histogram empty again.
    for (int column = -2 * half; column < size.width + 2 * half; ++column) {
      // With width 4 and half 1, `column` runs from −2 to 5: columns −1 to 4 are added, and the
      // same six are removed.
      if (column < size.width) histogram.count(image, row, column + half, half, +1);
      // Until here the window is only filling, so there is nothing to write or remove.
      if (column < 0) continue;
      // The rank of the middle sample: 4 of the nine in a 3×3 window.
      if (column < size.width) *output++ = histogram.sampleOfRank(side * side / 2);
      histogram.count(image, row, column - half, half, -1);
    }
  }
  return kOk;
}

// Builds running column sums once for each row, so that a window's total is one subtraction. The
// output must not overlap the input, whose earlier rows are read again for later ones.
int mean_filter(const std::uint16_t* input, ImageSize size, std::uint16_t* output, std::uint8_t window) {
  if (input == nullptr || output == nullptr) return fail("data is NULL");
  // Entry c is the sum of the window's rows over the columns left of c.
  const Buffer<std::uint64_t> sums(size.width + 1);
  if (!sums) {
    fail("calculate_square_average failed");
    return kNoMemory;
  }
  const Image image = {input, size};
  for (int row = 0; row < size.height; ++row) {
    const Run rows(row, window / 2, size.height);
    for (int column = 0; column < size.width; ++column) {
      std::uint64_t sum = sums[column];
      for (int r = rows.begin; r < rows.end; ++r) sum += image.at(r, column);
      sums[column + 1] = sum;
    }
    for (int column = 0; column < size.width; ++column) {
      const Run columns(column, window / 2, size.width);
      // At least 1, because the window's centre lies inside the image.
      const int count = rows.length() * columns.length();
      *output++ = static_cast<std::uint16_t>((sums[columns.end] - sums[columns.begin]) / count);
    }
  }
  return kOk;
}

int rozid_gaussian_filter(const std::uint16_t* input, ImageSize size, int kernel_size, std::uint16_t* output,
                          float sigma) {
  // Written as a negation so that NaN is refused too. This case prints no line.
  if (!(sigma > 0)) return kFailed;
  if (input == nullptr || output == nullptr) return fail("data is null");
  const GaussianBlur blur(kernel_size, sigma);
  if (!blur) return fail("get gauss kernel failed");
  blur(input, size, output);
  return kOk;
}

// Writes width / 16 values for each row, packed without gaps. An odd last row is left out, so a
// height of 5 gives four rows.
int calculate_cover_gradient(const std::int16_t* cover, std::int32_t* gradient, ImageSize size) {
  if (cover == nullptr || gradient == nullptr) return fail("data is NULL");
  constexpr int kBlockWidth = 16;
  // Each sum is cut to 16 bits before the subtraction: four times 10000 becomes −25536.
  const auto sumOfFour = [](const std::int16_t* p) {
    return static_cast<std::int16_t>(p[0] + p[1] + p[2] + p[3]);
  };
  for (int row = 0; row < size.height / 2 * 2; ++row) {
    const std::int16_t* block = cover + std::size_t{size.width} * row;
    // Each block gives samples 1 to 4 minus samples 9 to 12. A width of 40 makes two blocks and
    // leaves the last 8 columns unread.
    for (int i = 0; i < size.width / kBlockWidth; ++i, block += kBlockWidth) {
      *gradient++ = sumOfFour(block + 1) - sumOfFour(block + 9);
    }
  }
  return kOk;
}

}  // namespace talov7::isp
