#pragma once

// Helpers that several modules share. They keep no state and run on any thread. Each gives 0, or an error
// line and -1 (a missing or unusable argument) or -2 (no memory). A filter's output must not be its input.

#include <cstddef>
#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The pixel formats of the crop, zoom and transform modules.
enum src_format_t : std::uint32_t {
  SRC_FMT_Y14,     ///< One 16-bit sample a pixel.
  SRC_FMT_YUV422,  ///< Y0 U Y1 V for each pair of pixels.
  SRC_FMT_YUV444,  ///< Three bytes a pixel, like the next two.
  SRC_FMT_RGB888,
  SRC_FMT_BGR888,
};

/// The size of a frame as the crop and zoom modules take it.
struct FrameSize {
  std::uint16_t rows = 0;
  std::uint16_t columns = 0;

  constexpr std::size_t count() const { return std::size_t{rows} * columns; }
};

/// The NUC-T table: entry i is the temperature, in 1/16 K, of the NUC values 2i and 2i + 1.
constexpr std::size_t kNucTableEntries = 8192;

constexpr int kMaxGaussianSize = 63;

/// Copies the square window of odd side `window` around a pixel of the image, row by row. Places outside the
/// image get the centre's value.
int isp_pixel_square_array_get(const std::uint16_t* image, ImageSize size, int row, int column, int window,
                               std::uint16_t* output);

/// The same window, but places outside the image get the image's first sample.
int get_pixel_array(const std::uint16_t* image, ImageSize size, ImagePoint centre, std::uint8_t window,
                    std::uint16_t* output);

/// The truncated mean of the samples of a window that lie inside the image; 0 when none does. Here and in the
/// two filters an even window acts as the next odd one.
int calculate_square_average(const std::uint16_t* image, ImageSize size, ImagePoint centre,
                             std::uint8_t window, std::uint16_t* result);

/// Sorts ascending, in place.
int shellsort(std::uint16_t* values, int count);

/// Each output sample is the median of its window as `get_pixel_array` gives it.
int median_filter(const std::uint16_t* input, ImageSize size, std::uint16_t* output, std::uint8_t window);

/// Each output sample is the `calculate_square_average` of its window.
int mean_filter(const std::uint16_t* input, ImageSize size, std::uint16_t* output, std::uint8_t window);

/// Blurs with a kernel of odd side up to `kMaxGaussianSize`, over the windows of
/// `isp_pixel_square_array_get`. A sigma that is not above 0 gives -1 without a line.
int rozid_gaussian_filter(const std::uint16_t* input, ImageSize size, int kernel_size, std::uint16_t* output,
                          float sigma);

/// For each block of 16 pixels of each row: its pixels 1 to 4 less its pixels 9 to 12. A last odd row and a
/// last short block are left out.
int calculate_cover_gradient(const std::int16_t* cover, std::int32_t* gradient, ImageSize size);

/// Conversions between packed layouts. They work on pairs of pixels and leave a last odd pixel out. The two
/// between 4:2:2 and 4:4:4 refuse a count of 0.
int rozid_yuv422_to_rgb(const std::uint8_t* yuv422, std::uint32_t pixel_count, std::uint8_t* rgb);
int rozid_rgb_to_yuv422(const std::uint8_t* rgb, std::uint32_t pixel_count, std::uint8_t* yuv422);
int rozid_yuv422_to_yuv444(const std::uint8_t* yuv422, std::uint32_t pixel_count, std::uint8_t* yuv444);
int rozid_yuv444_to_yuv422(const std::uint8_t* yuv444, std::uint32_t pixel_count, std::uint8_t* yuv422);

/// The even NUC value at which the NUC-T table reaches a temperature, which is first brought into the table's
/// range. Between two entries it is the nearer one, and on a tie the later, whether the table rises or falls.
/// A table that never reaches it gives 0 and -1.
int reverse_calc_nuc_with_nuc_t(const std::uint16_t* table, std::uint16_t* nuc, float celsius);

}  // namespace talov7::isp
#pragma GCC visibility pop
