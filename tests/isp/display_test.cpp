/*
 * Checks the kernels that colour 16-bit pictures as RGBA bytes and those that turn and mirror
 * frames. A palette that can be worked out by hand gives the expected colours, first around a
 * temperature window and then over a whole frame, where two kernels must agree. Input of the wrong
 * size or kind must give empty data.
 */
#include "isp/kernels/display.hpp"

#include <cmath>

#include "isp/random_samples.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;

/// Level g is (255 − g, g / 2, 7).
std::vector<std::int32_t> palette() {
  std::vector<std::int32_t> table;
  for (int level = 0; level < 256; ++level) table.insert(table.end(), {255 - level, level / 2, 7});
  return table;
}

TEST(Display, ColoursOnlyInsideTheTemperatureWindow) {
  // The low byte of a sample is its level: 0x8040 is 64, shown as grey 64, 64, 64 or coloured as
  // 191, 32, 7.
  const Samples picture = {0x8040, 0x8040, 0x80FF, 0x8040};
  // The map counts 16 to one unit of the window, so 300 to 310 covers 4800 to 4960, both ends
  // included.
  const Samples map = {4799, 4800, 4960, 4961};
  EXPECT_THAT(display::pseudo(2, 2, picture, map, palette(), {300, 310}).bytes(),
              ElementsAre(64, 64, 64, 255, 191, 32, 7, 255, 0, 127, 7, 255, 64, 64, 64, 255));
  EXPECT_THAT(display::pseudo(1, 1, picture, map, palette(), {NAN, 310}).bytes(),
              ElementsAre(64, 64, 64, 255));
}

TEST(Display, AnOpenWindowColoursAWholeFrameLikeItsGreyLevels) {
  const Samples picture = randomSamples(101 * 53, 0, 65535);
  const Bytes levels(picture.begin(), picture.end());
  Bytes expected;
  for (const int level : levels) {
    for (const int byte : {255 - level, level / 2, 7, 255}) expected.push_back(byte);
  }
  EXPECT_EQ(display::pseudo(101, 53, picture, picture, palette(), {-INFINITY, INFINITY}),
            Data::copyOf(expected));
  EXPECT_EQ(display::grayRGBAPseudo(101, 53, levels, palette()), Data::copyOf(expected));
}

TEST(Display, TurnsAndMirrorsFramesOfAnySize) {
  for (const auto& [width, height] : {std::pair{3, 2}, {8, 8}, {21, 10}, {7, 30}}) {
    const int count = width * height;
    Samples right(count), half(count), left(count), mirrored(count);
    for (int i = 0; i < count; ++i) {
      const int x = i % width, y = i / width;
      // Sample i is stored at its target in four frames at once; the quarter turns are height
      // wide. In a 3 x 2 frame, sample 0 goes to 1, 5, 4 and 2.
      right[x * height + height - 1 - y] = half[count - 1 - i] = left[(width - 1 - x) * height + y] =
          mirrored[y * width + width - 1 - x] = i;
    }
    std::uint64_t type = 0;
    for (const Samples& expected : {right, half, left, mirrored}) {
      const Data turned =
          display::rotate(width, height, static_cast<TQISPTransformType>(++type), ramp(count));
      EXPECT_THAT(turned.samples(), ElementsAreArray(expected)) << width << " wide, type " << type;
    }
  }
}

TEST(Display, GivesNothingForWhatItCannotUse) {
  const Samples six(6), five(5);
  const std::vector<std::int32_t> shortPalette(767);
  // The product of -3 and -2 matches the six samples, so the signs need a check of their own. The
  // 65537 samples also match their frame, which is refused for its width.
  const Data results[] = {
      display::pseudo(3, 2, five, six, palette(), {}),
      display::pseudo(3, 2, six, five, palette(), {}),
      display::pseudo(3, 2, six, six, shortPalette, {}),
      display::pseudo(-3, -2, six, six, palette(), {}),
      display::grayRGBAPseudo(3, 2, Bytes(5), palette()),
      display::grayRGBAPseudo(3, 2, Bytes(6), shortPalette),
      display::rotate(3, 2, TQISPTransformType::mirror, five),
      display::rotate(65537, 1, TQISPTransformType::mirror, Samples(65537)),
      display::rotate(3, 2, static_cast<TQISPTransformType>(5), six),
  };
  for (const Data& result : results) EXPECT_TRUE(result.empty()) << &result - results;
}

}  // namespace
}  // namespace talov7::test
