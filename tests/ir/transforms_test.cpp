/*
 * Checks the rotations, mirrorings and the pseudo-colour conversion of whole frames. The geometric
 * transforms share one signature, so a single table drives them, and asColours repeats each case
 * with three bytes per pixel. Larger noise frames then check that repeated quarter turns add up.
 * Refused calls must leave the output buffer as it was.
 */
#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace vadozaess;
using Format = IR_PROC_src_fmt_t;

Bytes asColours(const Words& pixels) {
  Bytes bytes;
  for (const int pixel : pixels) {
    // The three bytes of a pixel differ, so a transform that reversed them or moved single bytes
    // would be caught.
    for (const int channel : {0, 10, 20}) bytes.push_back(pixel + channel);
  }
  return bytes;
}

TEST(Transforms, MoveWholePixelsOfEitherSize) {
  const Words frame{1, 2, 3, 4, 5, 6};
  const std::pair<decltype(&flip), Words> cases[] = {
      {rotate_left_90, {3, 6, 2, 5, 1, 4}}, {rotate_right_90, {4, 1, 5, 2, 6, 3}},
      {rotate_180, {6, 5, 4, 3, 2, 1}},     {mirror, {3, 2, 1, 6, 5, 4}},
      {flip, {4, 5, 6, 1, 2, 3}},
  };
  for (const auto& [transform, expected] : cases) {
    Words words(6);
    EXPECT_EQ(transform(frame.data(), {3, 2}, Format::kY14, words.data()), 0);
    EXPECT_EQ(words, expected);
    Bytes bytes(18);
    EXPECT_EQ(transform(asColours(frame).data(), {3, 2}, Format::kRgb, bytes.data()), 0);
    EXPECT_EQ(bytes, asColours(expected));
  }
}

TEST(Transforms, FourQuarterTurnsGiveTheFrameBack) {
  // Both sides are odd, so a transform that worked in blocks of an even size would have a
  // remainder in both directions.
  const Words frame = noise(259 * 193, 0, 65535);
  Words halfTurn(frame.size());
  rotate_180(frame.data(), {259, 193}, Format::kY14, halfTurn.data());
  for (const auto turn : {rotate_left_90, rotate_right_90}) {
    Words upright = frame, sideways(frame.size());
    // Two quarter turns give the half turn and two more give the frame. The turn between them
    // works on swapped sides, 193 x 259.
    for (const Words& expected : {halfTurn, frame}) {
      turn(upright.data(), {259, 193}, Format::kY14, sideways.data());
      turn(sideways.data(), {193, 259}, Format::kY14, upright.data());
      EXPECT_EQ(upright, expected);
    }
  }
}

TEST(PseudoColour, PairsShareTheirChroma) {
  const struct {
    int mode;
    Words levels;
    Bytes yuyv;
  } cases[] = {
      {1, {0, 16383, 64, 128}, {0, 128, 255, 128, 1, 128, 2, 128}},
      {1, {16384 + 64, 200 * 64}, {1, 128, 200, 128}},  // Levels above 14 bits wrap.
      {11, {0, 16383, 64, 250 * 64}, {255, 128, 0, 128, 254, 128, 5, 128}},
      {3, {64 * 64, 128 * 64}, {60, 130, 112, 199}},
      {10, {192 * 64, 16383, 0}, {130, 91, 255, 172, 1, 132}},  // An odd last pixel has room for Y and U.
      {2, {0, 16383}, {0, 0, 0, 0}},
      {15, {8000, 16383}, {0, 0, 0, 0}},
  };
  for (const auto& [mode, levels, yuyv] : cases) {
    // The buffer starts at 9, so the zeros expected of modes 2 and 15 show that these write black
    // rather than nothing.
    Bytes out(2 * levels.size(), 9);
    // The top 8 of the 14 bits select the colour: 64 gives 1 and 16383 gives 255. Mode 11 counts
    // down instead, so 0 gives 255.
    EXPECT_EQ(y14_map_to_yuyv_pseudocolor(levels.data(), levels.size(), mode, out.data()), 0);
    EXPECT_EQ(out, yuyv) << mode;
  }
}

TEST(Transforms, BadArgumentsWriteNothing) {
  const Words in(2, 999);
  Bytes out(4);
  const std::string badMode = "y14_map_to_yuyv_pseudocolor] color mode unsupported!";
  // An empty image is refused with the same message as missing data. An unsupported format has a
  // code of its own, -2.
  expectRefusals({
      {[&] {
         return mirror(in.data(), {0, 1}, Format{1}, out.data());
       },
       "mirror] data is NULL"},
      {[&] {
         return flip(in.data(), {2, 1}, Format{2}, out.data());
       },
       "flip] input format not supported yet", -2},
      {[&] { return y14_map_to_yuyv_pseudocolor(in.data(), 2, 0, out.data()); }, badMode},
      {[&] { return y14_map_to_yuyv_pseudocolor(in.data(), 2, 16, out.data()); }, badMode},
  });
  EXPECT_EQ(out, Bytes(4));
}

}  // namespace
}  // namespace talov7::test
