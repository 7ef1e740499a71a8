/*
 * Checks the temperature statistics of points, lines and rectangles, and the alarms that compare
 * them with thresholds. Small frames with hand-computed means pin down the trimming of extremes,
 * the rounding and the choice among ties. The rectangle test instead rebuilds its expectation from
 * get_point_temp, so it relies on the point tests that come first. Refusals write into one shared
 * result, whose maximum must still be zero at the end.
 */
#include <algorithm>
#include <numeric>

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace ruzuze;
using testing::FieldsAre;
using Points = std::vector<PixelPoint>;

TEST(Statistics, APointIgnoresItsExtremesAndRepeatsItselfAtTheBorder) {
  Words frame(9, 4000);
  // The centre is one hot pixel among nine. Dropping the highest and the lowest sample leaves
  // seven of 4000.
  frame[4] = 5000;
  std::uint16_t value = 0;
  EXPECT_EQ(get_point_temp(frame.data(), {3, 3}, {1, 1}, &value), 0);
  EXPECT_EQ(value, 4000);
  frame[0] = 4070;  // Six times itself, two neighbours of 4000 and the hot pixel.
  // One 4000 and the 5000 are dropped, which leaves (6 x 4070 + 4000) / 7 = 4060.
  EXPECT_EQ(get_point_temp(frame.data(), {3, 3}, {0, 0}, &value), 0);
  EXPECT_EQ(value, 4060);

  // The lowest and the highest sample are dropped before averaging. In the last case 1 and 2
  // remain, and their mean of 1.5 rounds up to 2.
  for (const auto& [samples, mean] :
       {std::pair{Words{1, 2, 3}, 2}, {{10, 10, 10, 50}, 10}, {{0, 1, 2, 9}, 2}}) {
    EXPECT_EQ(get_array_average_value(samples.data(), samples.size(), &value), 0);
    EXPECT_EQ(value, mean);
  }

  Words ramp(25);
  std::iota(ramp.begin(), ramp.end(), 100);
  EXPECT_EQ(get_NUC_value(ramp.data(), {5, 5}, {2, 2}, &value), 0);
  EXPECT_EQ(value, 112);
}

TEST(Statistics, AStraightLineRunsFromItsLowerEndAndTheLastTieWins) {
  const Words line{60, 60, 120, 120, 120, 120, 120};  // Trimmed means from 2 to 4: 100, 120, 120.
  TempStatistics result;
  // The ends are given in reverse, yet of the equal maxima at 3 and 4 the one at 4 is reported, so
  // the walk goes from 2 to 4. The average is 340 / 3, rounded to 113.
  EXPECT_EQ(get_line_temp(line.data(), {7, 1}, {4, 0}, {2, 0}, &result), 0);
  EXPECT_THAT(result, FieldsAre(120, 100, 113, PixelPoint{4, 0}, PixelPoint{2, 0}));
  EXPECT_EQ(get_line_temp(line.data(), {1, 7}, {0, 2}, {0, 4}, &result), 0);
  EXPECT_THAT(result, FieldsAre(120, 100, 113, PixelPoint{0, 4}, PixelPoint{0, 2}));
}

TEST(Statistics, ASlopeTakesTheNearestPixels) {
  const Points lines[] = {
      {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}},
      {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}},
      {{0, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}},
  };
  for (const Points& line : lines) {
    // The longer extent of the line plus one gives the number of points: 5, 7 and 5. A coordinate
    // that falls halfway goes up: on the first line y is 0.5 at x = 1 and becomes 1.
    Points points(get_point_num(line.front(), line.back()));
    get_point_set(line[0].x, line[0].y, points.size(), points.data(), get_slope(line.front(), line.back()));
    EXPECT_EQ(points, line);
  }

  // Of five entries only the middle one is ever a neighbour, so each keeps its own value.
  const Words frame{10, 0, 0, 0, 0, 0, 20, 90, 0, 0, 0, 0, 0, 10, 40};
  TempStatistics result;
  // The points hold 10, 20, 90, 10 and 40 with a mean of 34. The minimum 10 occurs twice and the
  // later place, (3, 2), is reported.
  EXPECT_EQ(get_line_temp(frame.data(), {5, 3}, {4, 2}, {0, 0}, &result), 0);
  EXPECT_THAT(result, FieldsAre(90, 10, 34, PixelPoint{2, 1}, PixelPoint{3, 2}));

  // Of seven entries the middle three are neighbours: the means are 10, 27, 90, 50, 70, 190 and 30.
  const Words diagonal{10, 20, 100, 40, 70, 250, 30};
  Words square(7 * 7);
  for (int i = 0; i < 7; ++i) square[i * 7 + i] = diagonal[i];
  // The seven means add up to 467, and 467 / 7 = 66.7 rounds to 67.
  EXPECT_EQ(get_line_temp(square.data(), {7, 7}, {0, 0}, {6, 6}, &result), 0);
  EXPECT_THAT(result, FieldsAre(190, 10, 67, PixelPoint{5, 5}, PixelPoint{0, 0}));
}

TEST(Statistics, ARectangleSumsUpItsPointsEvenWhileOthersAsk) {
  constexpr Resolution kSize{300, 12};
  // With at most 16 different levels, thousands of samples are full of ties, which puts the choice
  // of the reported position to the test.
  const Words frame = noise(kSize.pixels(), 65520, 65535);
  inParallel(4, [&](int thread) {
    const PixelPoint corner{thread % 2 * 7, thread / 2 * 3};
    // A rectangle has to end before the last column and row, so the widest one at x = 0 is 299 of
    // the 300 columns.
    const PixelSize size{299 - corner.x, 11 - corner.y};
    Words samples(size.width * size.height);
    const auto position = [&](int i) {
      return PixelPoint{corner.x + i % size.width, corner.y + i / size.width};
    };
    for (std::size_t i = 0; i < samples.size(); ++i)
      get_point_temp(frame.data(), kSize, position(i), &samples[i]);
    // max_element returns the first of equal elements, so searching backwards finds the last one
    // in reading order. The distance to rend, less one, is its forward index: in {5, 9, 9} that is
    // 3 - 1 = 2.
    const auto highest = std::max_element(samples.rbegin(), samples.rend());
    const auto lowest = std::min_element(samples.rbegin(), samples.rend());
    // The initial value 0.0 makes the sum a double, and adding 0.5 before the conversion to int
    // rounds to nearest.
    const int mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size() + 0.5;

    TempStatistics result;
    EXPECT_EQ(get_rect_temp(frame.data(), kSize, corner, size, &result), 0);
    EXPECT_THAT(result, FieldsAre(*highest, *lowest, mean, position(samples.rend() - highest - 1),
                                  position(samples.rend() - lowest - 1)));
  });
}

TEST(Statistics, ShapesOutsideTheFrameAreRefused) {
  const Words frame(16, 1);
  const std::uint16_t* in = frame.data();
  TempStatistics out;
  const auto rect = [&](PixelPoint corner, PixelSize size) {
    return Refusal{[=, &out] {
                     return get_rect_temp(in, {4, 4}, corner, size, &out);
                   },
                   "get_rect_temp] the rect is invalid"};
  };
  const auto line = [&](auto measure, PixelPoint start, PixelPoint end, const char* message) {
    return Refusal{[=, &out] { return measure(in, {4, 4}, start, end, &out); }, message};
  };
  // In a frame 4 wide, x = 1 with width 3 is already refused, because 1 + 3 reaches the edge. The
  // INT32_MAX and INT32_MIN cases would overflow a plain 32-bit sum or difference of the
  // coordinates.
  expectRefusals({
      rect({1, 0}, {3, 1}),
      rect({0, 1}, {1, 3}),
      rect({-1, 0}, {2, 2}),
      rect({1, 1}, {0, 1}),
      rect({1, 1}, {1, -1}),
      rect({1, 1}, {INT32_MAX, 1}),
      line(get_line_temp, {0, 0}, {4, 0}, "get_line_temp] line parameter is not valid"),
      line(get_line_temp, {1, 1}, {1, 1}, "get_line_temp] this is point temperture"),
      line(get_horz_line_temp, {0, 4}, {2, 4}, "get_horz_line_temp] line parameter is invalid"),
      line(get_vert_line_temp, {0, 1}, {2, 1}, "get_vert_line_temp] line parameter is invalid"),
      line(get_slope_line_temp, {INT32_MIN, 0}, {2, 2}, "get_slope_line_temp] line parameter is invalid"),
      {[&] {
         return get_vert_line_temp(nullptr, {4, 4}, {0, 0}, {0, 2}, &out);
       },
       "get_vert_line_temp] get pixel horz neighb array error"},
      {[&] {
         return get_horz_line_temp(in, {4, 4}, {0, 0}, {2, 0}, nullptr);
       },
       "get_horz_line_temp] data is NULL"},
      {[&] {
         return get_point_temp(in, {4, 4}, {0, -1}, &out.maximum);
       },
       "get_point_temp] the point is invalid"},
      {[&] {
         return get_NUC_value(in, {4, 4}, {9, 0}, &out.maximum);
       },
       "get_pixel_square_array] the point is invalid"},
      {[&] { return get_array_average_value(in, 2, &out.maximum); },
       "get_array_average_value] num is invalid"},
  });
  EXPECT_EQ(out.maximum, 0);
}

TEST(Alarms, HeatComesBeforeCold) {
  // The pair holds the upper threshold first. Both comparisons are strict, so 100 itself raises
  // nothing, and a pair whose upper threshold lies below the lower one answers 3.
  EXPECT_EQ(point_over_threshold_alarm({100, 50}, 101), 1);
  EXPECT_EQ(point_over_threshold_alarm({100, 50}, 100), 0);
  EXPECT_EQ(point_over_threshold_alarm({100, 50}, 49), 2);
  EXPECT_EQ(point_over_threshold_alarm({50, 100}, 200), 3);
  const TempStatistics area{.maximum = 110, .minimum = 40, .average = 70};
  // The maximum 110 and the minimum 40 both break their thresholds here, and the heat is what gets
  // reported.
  EXPECT_EQ(line_rect_over_threshold_alarm({100, 50}, &area), 1);
  EXPECT_EQ(line_rect_over_threshold_alarm({110, 50}, &area), 2);
  EXPECT_EQ(line_rect_over_threshold_alarm({110, 40}, &area), 0);
  EXPECT_EQ(line_rect_over_threshold_alarm({110, 40}, nullptr), -1);
}

}  // namespace
}  // namespace talov7::test
