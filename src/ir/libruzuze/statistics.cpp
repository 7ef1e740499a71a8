/*
 * Measures points, lines and rectangles of a frame and compares the results with alarm thresholds.
 * Single pixels are not trusted to stand for themselves: each position first becomes the trimmed
 * mean of its neighbourhood, a square for points and rectangles and a stretch along the line for
 * lines. Those means then pass through `RunningStatistics`, which keeps the extremes, their
 * positions and the average. `get_line_temp` sorts a line by its direction and hands it to the
 * matching function, and the alarm functions work on finished results without the frame.
 */
#include <array>
#include <span>

#include "ir/libruzuze/library.hpp"
#include "ir/libruzuze/neighbourhood.hpp"
#include "platform/vectorised.hpp"

namespace talov7::ruzuze {
namespace {

/// A point's neighbourhood is a square of this side, a line's a stretch of this length.
constexpr int kSquareSide = 3;
constexpr int kSquareSamples = kSquareSide * kSquareSide;
constexpr int kLineSamples = 5;

// Both comparisons in `add` accept equal values, so the position of an extreme is that of the last
// sample to reach it, and the order of the calls matters. It also means that a minimum of 65535,
// equal to the starting value, still gets a position.
class RunningStatistics {
 public:
  void add(std::uint16_t sample, PixelPoint position) {
    if (sample >= statistics_.maximum) {
      statistics_.maximum = sample;
      statistics_.maximum_position = position;
    }
    if (sample <= statistics_.minimum) {
      statistics_.minimum = sample;
      statistics_.minimum_position = position;
    }
    sum_ += sample;
    ++count_;
  }

  /// Needs a sample.
  TempStatistics result() const {
    TempStatistics statistics = statistics_;
    // Adding half the count rounds to the nearest, halves upwards: samples 1 and 2 give (3 + 1) /
    // 2 = 2.
    statistics.average = (sum_ + count_ / 2) / count_;
    return statistics;
  }

 private:
  TempStatistics statistics_{.minimum = UINT16_MAX};
  std::uint64_t sum_ = 0;
  std::uint64_t count_ = 0;
};

// Index i runs through the square row by row: 5 is one to the right in the same row. In the
// frame's top left corner five of the nine places lie outside, so the centre's value counts six
// times before the trimming.
inline std::uint16_t pointSample(const std::uint16_t* frame, Resolution resolution, PixelPoint point) {
  return trimmedMean(kSquareSamples, [&](int i) {
    return neighbour(frame, resolution, point, i % kSquareSide - 1, i / kSquareSide - 1);
  });
}

/// The samples of a run of pixels that stops short of the frame's last row and column.
TALOV7_VECTORISED void runSamples(const std::uint16_t* frame, Resolution resolution, PixelPoint first,
                                  std::span<std::uint16_t> samples) {
  const std::ptrdiff_t width = resolution.width;
  const std::uint16_t* centres = frame + first.y * width + first.x;
  std::ptrdiff_t x = 0;
  // Only the frame's top row and left column need the checked path here, as the run keeps clear of
  // the other two edges. In row 0 this loop handles the whole run; elsewhere it takes at most the
  // pixel in column 0.
  for (; x < std::ssize(samples) && (first.y == 0 || first.x + x == 0); ++x) {
    samples[x] = pointSample(frame, resolution, {first.x + static_cast<int>(x), first.y});
  }
  // From here on all nine places exist, so they are read without bounds tests. The order matches
  // `pointSample`: at width 640, i = 0 reads x - 641, the pixel above and to the left.
  for (; x < std::ssize(samples); ++x) {
    samples[x] = trimmedMean(kSquareSamples, [&](int i) {
      return centres[x + (i / kSquareSide - 1) * width + i % kSquareSide - 1];
    });
  }
}

/// The statistics of `count` pixels of a line; false when `gather` fails for one of them.
template <typename PositionOf, typename Gather>
bool measureLine(int count, PositionOf positionOf, Gather gather, TempStatistics& result) {
  // `count` must be at least 1, because `result()` divides by the number of samples. The caller's
  // `result` is written only after the whole line has succeeded.
  RunningStatistics running;
  for (int i = 0; i < count; ++i) {
    std::array<std::uint16_t, kLineSamples> samples;
    if (gather(i, samples.data()) != kOk) return false;
    running.add(trimmedMean(kLineSamples, [&](int k) { return samples[k]; }), positionOf(i));
  }
  result = running.result();
  return true;
}

// The frame is not checked here. A null one is caught by the neighbourhood functions at the first
// sample and comes back as a failed `gather`.
int checkLine(const char* function, bool rightOrientation, Resolution resolution, PixelPoint start,
              PixelPoint end, const TempStatistics* result) {
  if (!rightOrientation || !inside(resolution, start) || !inside(resolution, end)) {
    return RUZUZE_FAIL_IN(function, "line parameter is invalid");
  }
  return result == nullptr ? RUZUZE_FAIL_IN(function, "data is NULL") : kOk;
}

/// A row or a column.
int measureStraightLine(const char* function, bool horizontal, const std::uint16_t* frame,
                        Resolution resolution, PixelPoint start, PixelPoint end, TempStatistics* result) {
  const bool rightOrientation = start != end && (horizontal ? start.y == end.y : start.x == end.x);
  if (checkLine(function, rightOrientation, resolution, start, end, result) != kOk) return kInvalid;

  // Starting from the smaller coordinate makes the outcome independent of the order of the ends,
  // including which of several equal extremes is reported. A line from (9, 4) to (5, 4) starts at
  // (5, 4), and i = 4 is (9, 4).
  const PixelPoint first{std::min(start.x, end.x), std::min(start.y, end.y)};
  const auto positionOf = [=](int i) {
    return horizontal ? PixelPoint{first.x + i, first.y} : PixelPoint{first.x, first.y + i};
  };
  const auto gather = [&](int i, std::uint16_t* samples) {
    // Near the ends of the line these take pixels beyond it as long as the frame has them. The
    // sloping variant has only its own list of points and repeats the current one there.
    const auto along = horizontal ? get_pixel_horz_neighb_array : get_pixel_vert_neighb_array;
    return along(frame, resolution, positionOf(i), kLineSamples, samples);
  };
  if (!measureLine(get_point_num(start, end), positionOf, gather, *result)) {
    return RUZUZE_FAIL_IN(function, "get pixel horz neighb array error");
  }
  return kOk;
}

// Values equal to a threshold raise no alarm, and heat goes before cold. With limits 10 and 40,
// extremes of 45 and 5 give `kTooHot`.
int alarm(alarm_threshold threshold, std::int32_t hottest, std::int32_t coldest) {
  if (threshold.lower > threshold.upper) return kThresholdsCrossed;
  if (hottest > threshold.upper) return kTooHot;
  return coldest < threshold.lower ? kTooCold : kNoAlarm;
}

}  // namespace

int get_point_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint point,
                   std::uint16_t* result) {
  if (frame == nullptr || result == nullptr) return RUZUZE_FAIL("data is NULL");
  if (!inside(resolution, point)) return RUZUZE_FAIL("the point is invalid");
  *result = pointSample(frame, resolution, point);
  return kOk;
}

int get_horz_line_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint start, PixelPoint end,
                       TempStatistics* result) {
  return measureStraightLine(__func__, /*horizontal=*/true, frame, resolution, start, end, result);
}

int get_vert_line_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint start, PixelPoint end,
                       TempStatistics* result) {
  return measureStraightLine(__func__, /*horizontal=*/false, frame, resolution, start, end, result);
}

int get_slope_line_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint start, PixelPoint end,
                        TempStatistics* result) {
  const bool sloping = start.x != end.x && start.y != end.y;
  if (checkLine(__func__, sloping, resolution, start, end, result) != kOk) return kInvalid;

  const int count = get_point_num(start, end);
  const auto points = allocate<PixelPoint>(count);
  if (!points) {
    RUZUZE_ERROR("alloc point set memory failed");
    return kNoMemory;
  }
  // The slope is the same from either end, so the point set is built from the left end whichever
  // way the line was given.
  const PixelPoint left = start.x < end.x ? start : end;
  if (get_point_set(left.x, left.y, count, points.get(), get_slope(start, end)) != kOk) {
    return RUZUZE_FAIL("get point set failed");
  }
  const auto positionOf = [&](int i) { return points[i]; };
  const auto gather = [&](int i, std::uint16_t* samples) {
    return get_pixel_slope_neighb_array(frame, points.get(), resolution, i, kLineSamples, count, samples);
  };
  if (!measureLine(count, positionOf, gather, *result)) {
    return RUZUZE_FAIL("get pixel slope neighb array error");
  }
  return kOk;
}

int get_line_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint start, PixelPoint end,
                  TempStatistics* result) {
  if (frame == nullptr || result == nullptr) return RUZUZE_FAIL("data is NULL");
  if (!inside(resolution, start) || !inside(resolution, end)) {
    return RUZUZE_FAIL("line parameter is not valid");
  }
  // Must come before the tests below, since equal ends share their row and would pass for a
  // horizontal line.
  if (start == end) return RUZUZE_FAIL("this is point temperture");
  if (start.y == end.y) {
    RUZUZE_DEBUG("this is horizontal line temperture");
    return get_horz_line_temp(frame, resolution, start, end, result);
  }
  if (start.x == end.x) {
    RUZUZE_DEBUG("this is vertical line temperture");
    return get_vert_line_temp(frame, resolution, start, end, result);
  }
  RUZUZE_DEBUG("this is slope line temperture");
  return get_slope_line_temp(frame, resolution, start, end, result);
}

int get_rect_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint corner, PixelSize size,
                  TempStatistics* result) {
  if (frame == nullptr || result == nullptr) return RUZUZE_FAIL("data is NULL");
  // The corner plus the size, one past the last pixel, must itself be inside. That keeps the
  // rectangle off the frame's last row and column, which `runSamples` relies on for its unchecked
  // reads. At width 640 and corner x 600, a width of 39 covers 600 to 638 and 40 is refused. The
  // 64-bit sums cannot overflow, and once they pass, the `int` sums below fit too.
  if (size.width < 1 || size.height < 1 || !inside(resolution, corner) ||
      !inside(resolution, std::int64_t{corner.x} + size.width, std::int64_t{corner.y} + size.height)) {
    return RUZUZE_FAIL("the rect is invalid");
  }

  constexpr int kRunLength = 256;
  std::array<std::uint16_t, kRunLength> samples;
  const int right = corner.x + size.width;
  RunningStatistics running;
  for (int y = corner.y; y < corner.y + size.height; ++y) {
    for (int x = corner.x; x < right; x += kRunLength) {
      // The fixed buffer is reused for each stretch, so a row of 600 pixels is handled as 256, 256
      // and 88.
      const int length = std::min(kRunLength, right - x);
      vectorised<runSamples>(frame, resolution, PixelPoint{x, y}, std::span(samples).first(length));
      for (int i = 0; i < length; ++i) running.add(samples[i], {x + i, y});
    }
  }
  *result = running.result();
  return kOk;
}

int point_over_threshold_alarm(alarm_threshold threshold, std::int32_t temperature) {
  return alarm(threshold, temperature, temperature);
}

// A rounded average from `RunningStatistics` lies between its extremes and changes nothing here.
// It counts only when a caller passes statistics whose average lies outside them.
int line_rect_over_threshold_alarm(alarm_threshold threshold, const TempStatistics* statistics) {
  if (statistics == nullptr) return RUZUZE_FAIL("data is NULL");
  return alarm(threshold, std::max(statistics->maximum, statistics->average),
               std::min(statistics->minimum, statistics->average));
}

}  // namespace talov7::ruzuze
