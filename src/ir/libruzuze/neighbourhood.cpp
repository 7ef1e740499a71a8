/*
 * Collects the samples around a pixel into a caller's buffer and averages such a buffer. The
 * square, row and column variants share one window loop, while the sloping one walks along a list
 * of points. Where a place lies outside the frame, the centre's own value is stored, so once the
 * checks pass the number of samples depends on the size alone.
 */
#include "ir/libruzuze/neighbourhood.hpp"

#include "ir/libruzuze/library.hpp"

namespace talov7::ruzuze {
namespace {

/// Gathers a window row by row.
int gather(const char* function, const std::uint16_t* frame, Resolution resolution, PixelPoint centre,
           PixelSize window, std::uint16_t* samples) {
  if (frame == nullptr || samples == nullptr) return RUZUZE_FAIL_IN(function, "data is NULL");
  if (window.width < 0 || window.height < 0) return RUZUZE_FAIL_IN(function, "num is invalid");
  if (!inside(resolution, centre)) return RUZUZE_FAIL_IN(function, "the point is invalid");
  // Both halves round towards zero, so size 5 runs from -2 to 2 and size 1 stays at 0. Size 4 also
  // runs from -2 to 2, so the buffer must hold five per side.
  for (std::int32_t dy = -window.height / 2; dy <= window.height / 2; ++dy) {
    for (std::int32_t dx = -window.width / 2; dx <= window.width / 2; ++dx) {
      *samples++ = neighbour(frame, resolution, centre, dx, dy);
    }
  }
  return kOk;
}

}  // namespace

int get_pixel_square_array(const std::uint16_t* frame, Resolution resolution, PixelPoint centre,
                           std::int32_t size, std::uint16_t* samples) {
  return gather(__func__, frame, resolution, centre, {size, size}, samples);
}

int get_pixel_horz_neighb_array(const std::uint16_t* frame, Resolution resolution, PixelPoint centre,
                                std::int32_t size, std::uint16_t* samples) {
  return gather(__func__, frame, resolution, centre, {size, 1}, samples);
}

int get_pixel_vert_neighb_array(const std::uint16_t* frame, Resolution resolution, PixelPoint centre,
                                std::int32_t size, std::uint16_t* samples) {
  return gather(__func__, frame, resolution, centre, {1, size}, samples);
}

int get_pixel_slope_neighb_array(const std::uint16_t* frame, const PixelPoint* points, Resolution resolution,
                                 std::int32_t index, std::int32_t size, std::int32_t count,
                                 std::uint16_t* samples) {
  if (frame == nullptr || points == nullptr || samples == nullptr) return RUZUZE_FAIL("data is NULL");
  if (size < 0 || index < 0 || index >= count) return RUZUZE_FAIL("num is invalid");
  if (!inside(resolution, points[index])) return RUZUZE_FAIL("the point is invalid");
  const std::int64_t reach = size / 2;
  for (std::int64_t entry = index - reach; entry <= index + reach; ++entry) {
    // The range test comes first because it keeps `points[entry]` within the list. With size 5,
    // count 10 and index 1, entries -1 and 0 give way to point 1, while 2 and 3 are read.
    const bool usable = entry >= reach && entry < count - reach && inside(resolution, points[entry]);
    *samples++ = neighbour(frame, resolution, points[usable ? entry : index], 0, 0);
  }
  return kOk;
}

int get_array_average_value(const std::uint16_t* samples, std::int32_t count, std::uint16_t* result) {
  if (samples == nullptr || result == nullptr) return RUZUZE_FAIL("data is NULL");
  // The mean divides by count - 2. Samples 10, 20, 23 and 90 give (143 + 1 - 90 - 10) / 2 = 22.
  if (count < 3) return RUZUZE_FAIL("num is invalid");
  *result = trimmedMean<std::uint64_t>(count, [samples](std::uint32_t i) { return samples[i]; });
  return kOk;
}

}  // namespace talov7::ruzuze
