/*
 * Checks the pixel conversions against worked bytes, against the colour equations on random input,
 * and at the edges: shared buffers, odd counts and refused arguments. Tests of what must stay
 * unwritten compare the output buffer with its earlier contents.
 */
#include <algorithm>

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace rirudov;

TEST(Conversions, GreyLevelsRoundDownAndSaturate) {
  // 8191 x 255 / 16383 is 127.49 and 16382 gives 254.98, so rounding to nearest would show as 255
  // in the third place. 40000 lies above the 14-bit range.
  const Words y14{0, 8191, 16382, 16383, 40000};
  Bytes grey(5);
  EXPECT_EQ(y14_to_y8(y14.data(), 5, grey.data()), 0);
  EXPECT_EQ(grey, (Bytes{0, 127, 254, 255, 255}));
  EXPECT_EQ(num_y14_to_y8(UINT32_MAX), 255);
}

TEST(Conversions, YuvToRgbGivesTheWorkedColours) {
  // Three bytes a pixel, with 128 as zero chroma. In the second, red is 127 / 0.877283 = 144.77,
  // cut to 144, while green comes out negative and is clamped to 0.
  const Bytes yuv{128, 128, 128, 0, 128, 255, 255, 255, 128, 100, 0, 0, 200, 60, 200};
  Bytes rgb(yuv.size());
  EXPECT_EQ(yuv444_to_rgb(yuv.data(), 5, rgb.data()), 0);
  EXPECT_EQ(rgb, (Bytes{128, 128, 128, 144, 0, 0, 255, 204, 255, 0, 224, 0, 255, 184, 61}));
}

TEST(Conversions, YuvToRgbFollowsAnalogueBt601) {
  // From the definitions: Y = 0.299 R + 0.587 G + 0.114 B, U = 0.492111 (B - Y), V = 0.877283 (R - Y).
  const Words random = noise(40000, 0, 255);
  const Bytes yuyv(random.begin(), random.end());
  Bytes rgb(60000);
  ASSERT_EQ(yuv422_to_rgb(yuyv.data(), 20000, rgb.data()), 0);
  // Two pixels share four bytes, Y U Y V, and i / 2 * 4 is where their group starts: pixel 3 has
  // its luma at byte 6, U at 5 and V at 7.
  for (std::size_t i = 0; i < 20000; ++i) {
    const double y = yuyv[2 * i];
    const double blue = y + (yuyv[i / 2 * 4 + 1] - 128) / 0.492111;
    const double red = y + (yuyv[i / 2 * 4 + 3] - 128) / 0.877283;
    const double colour[] = {red, (y - 0.299 * red - 0.114 * blue) / 0.587, blue};
    // The reference clamps after solving for green, so green depends on the unclamped red and
    // blue. One level is allowed for rounding.
    for (int c = 0; c < 3; ++c)
      ASSERT_NEAR(rgb[3 * i + c], std::clamp(static_cast<int>(colour[c]), 0, 255), 1);
  }
}

TEST(Conversions, ShrinkingOnesWorkInPlace) {
  // Each pair averages its chroma, rounding down: U of 100 and 103 gives 101. Six bytes become
  // four, so a forward pass writes only over what it has read.
  Bytes yuv{10, 100, 200, 20, 103, 201, 30, 0, 0, 40, 2, 4};
  yuv444_to_yuv422(yuv.data(), 4, yuv.data());
  yuv.resize(8);
  EXPECT_EQ(yuv, (Bytes{10, 101, 20, 200, 30, 1, 40, 2}));

  Bytes rgb{1, 2, 3, 4, 5, 6};
  rgb_to_bgr(rgb.data(), 2, rgb.data());
  EXPECT_EQ(rgb, (Bytes{3, 2, 1, 6, 5, 4}));
}

TEST(Conversions, AnOffsetMovesOnlyTheLuma) {
  // The 7s stand where chroma would go and have to survive, as the function writes luma alone.
  Bytes out(4, 7);
  yuv422_add_y(Bytes{250, 1, 10, 2}.data(), 2, 20, out.data());
  EXPECT_EQ(out, (Bytes{255, 7, 30, 7}));
  yuv422_add_y(Bytes{5, 1, 250, 2}.data(), 2, -20, out.data());
  EXPECT_EQ(out, (Bytes{0, 7, 230, 7}));
  yuv422_add_y(Bytes{5, 1, 250, 2}.data(), 2, INT32_MAX, out.data());  // -1 in 16 bits.
  EXPECT_EQ(out, (Bytes{4, 7, 249, 7}));
}

TEST(Conversions, AnOddCountStaysInsideTheBuffers) {
  // The third pixel has no partner: its V would be byte 7 of a buffer that ends at byte 5.
  Bytes yuyv{10, 128, 20, 128, 30, 128};
  Bytes rgb(9);
  EXPECT_EQ(yuv422_to_rgb(yuyv.data(), 3, rgb.data()), 0);
  EXPECT_EQ(rgb, (Bytes{10, 10, 10, 20, 20, 20, 30, 30, 30}));
  EXPECT_EQ(yuv422_add_y(yuyv.data(), 3, 1, yuyv.data()), 0);
  EXPECT_EQ(yuyv, (Bytes{11, 128, 21, 128, 31, 128}));
  EXPECT_EQ(yuv444_to_yuv422(rgb.data(), 3, yuyv.data()), 0);
  // Only the whole pair is converted; 31 and 128 are left from the step before.
  EXPECT_EQ(yuyv, (Bytes{10, 15, 20, 15, 31, 128}));
}

TEST(Conversions, BadArgumentsWriteNothing) {
  const Bytes in(6, 1);
  Bytes out(6);
  // The first case breaks two rules at once, which shows that the pointer is checked before the
  // count.
  expectRefusals({
      {[&] { return rgb_to_bgr(nullptr, 0, out.data()); }, "rgb_to_bgr] data is NULL"},
      {[&] { return rgb_to_bgr(in.data(), 0, out.data()); }, "rgb_to_bgr] pixel number is 0"},
      {[&] { return yuv422_add_y(in.data(), -5, 1, out.data()); }, "yuv422_add_y] pixel number is 0"},
      {[&] { return raw_data_cut(in.data(), 1, 1, out.data(), nullptr); }, "raw_data_cut] data is NULL"},
      {[&] { return raw_data_cut(in.data(), -1, 1, out.data(), out.data()); },
       "raw_data_cut] pixel number is 0"},
      {[&] { return raw_data_cut(in.data(), 1, -1, out.data(), out.data()); },
       "raw_data_cut] pixel number is 0"},
  });
  EXPECT_EQ(out, Bytes(6));
}

}  // namespace
}  // namespace talov7::test
