/*
 * Checks the colour palettes and the conversions from raw camera buffers to images, with frames
 * small enough to work out by hand. Palettes map a grey level to a colour; the colouring functions
 * take the level from each pixel's luma and, in the temperature variants, decide from a second
 * buffer whether to colour at all. Output buffers are filled with a marker value beforehand, so a
 * refused call or a pixel beyond the count is seen as untouched bytes.
 */
#include "talov7/support/image_util.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "talov7/support/palette.hpp"

namespace talov7 {
namespace {

using testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<int, 3>;

// A palette is one flat run of red, green and blue, so level 64 starts at index 192.
Rgb entry(const Palette& palette, int level) {
  return {palette[3 * level], palette[3 * level + 1], palette[3 * level + 2]};
}

TEST(Palette, ModesSelectRampsThroughTheirAnchorColours) {
  // Levels 64 and 255 of every mode, and of one beyond the last.
  constexpr std::array<Rgb, 2> kExpected[] = {
      {{{64, 64, 64}, {254, 254, 254}}},  {{{191, 191, 191}, {1, 1, 1}}},
      {{{15, 101, 153}, {255, 1, 0}}},    {{{90, 11, 166}, {255, 255, 196}}},
      {{{55, 37, 204}, {254, 253, 247}}}, {{{0, 84, 107}, {255, 3, 0}}},
      {{{91, 91, 91}, {255, 4, 0}}},      {{{0, 32, 237}, {255, 247, 251}}},
      {{{7, 30, 0}, {178, 254, 217}}},    {{{85, 9, 0}, {254, 229, 59}}},
      {{{72, 72, 72}, {255, 3, 3}}},      {{{64, 64, 64}, {254, 254, 254}}}};
  // The last round passes a number that belongs to no mode and expects the same values as the
  // first mode, the fallback.
  for (std::size_t mode = 0; mode < std::size(kExpected); ++mode) {
    SCOPED_TRACE(mode);
    const Palette& palette = paletteOfMode(static_cast<TQPseudoMode>(mode));
    EXPECT_EQ(entry(palette, 64), kExpected[mode][0]);
    EXPECT_EQ(entry(palette, 255), kExpected[mode][1]);
    EXPECT_THAT(palette, testing::Each(testing::AllOf(testing::Ge(0), testing::Le(255))));
    // Index i - 3 is the same channel one level lower. A limit of 12 a step keeps the ramp free of
    // visible bands.
    for (std::size_t i = 3; i < palette.size(); ++i)
      ASSERT_LE(std::abs(palette[i] - palette[i - 3]), 12) << i;
  }
}

TEST(Palette, GreyRampsStayGrey) {
  for (int level = 0; level < 256; ++level) {
    const Rgb white = entry(paletteOfMode(TQPseudoMode::whiteHot), level);
    EXPECT_THAT(white, testing::Each(white[0]));
    EXPECT_NEAR(white[0], level, 1);
    const Rgb red = entry(paletteOfMode(TQPseudoMode::redHot), level);
    // Red sets in above level 208; up to there the three channels must be equal.
    if (level <= 208) {
      EXPECT_THAT(red, testing::Each(red[0]));
    }
  }
}

TEST(ImageUtil, BuffersBecomeImagesThatCopyOrShareThePixels) {
  Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  // The arguments are the pixel count, then width and height. Two RGB pixels use six of the eight
  // bytes, and the rest is ignored.
  const Image fromRgb = KWImageUtil::rgbToImage(pixels, 2, 1, 2).value();
  const Image copy = KWImageUtil::rgbaToImage(pixels, 2, 2, 1).value();
  const Data shared = Data::copyOf(pixels);
  // Wiping the source after the calls shows that images made from a plain buffer hold their own
  // copy.
  pixels.assign(8, 0);

  EXPECT_EQ(fromRgb.rgba(), Data::copyOf(Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
  EXPECT_EQ(fromRgb.size(), (Size{1, 2}));
  EXPECT_EQ(copy.pixel(1, 0), (Image::Pixel{5, 6, 7, 8}));
  // The same address means that a Data buffer is shared, not copied.
  EXPECT_EQ(KWImageUtil::rgbaToImage(shared, 2, 2, 1).value().rgba().data(), shared.data());

  // Three RGB pixels need nine bytes and there are eight.
  EXPECT_FALSE(KWImageUtil::rgbToImage(pixels, 3, 3, 1));
  EXPECT_FALSE(KWImageUtil::rgbaToImage(pixels, 1, 2, 1));
  // The product of -2 and -1 matches the count of 2, so the signs have to be checked on their own.
  EXPECT_FALSE(KWImageUtil::rgbaToImage(shared, 2, -2, -1));
}

TEST(ImageUtil, FramesAreTurnedAndConvertedOnlyWhenTheyFit) {
  using enum IR_PROCESS_TRANSFORM_TYPE;
  // Read as 16-bit values this is 1 2 3 over 4 5 6; read as RGB it is four pixels, starting with
  // (1, 0, 2).
  const Bytes frame = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  const Bytes untouched(12, 9);
  const auto turned = [&](IR_PROC_src_fmt_t format, IR_PROCESS_TRANSFORM_TYPE type, int width, int height) {
    Bytes out = untouched;
    KWImageUtil::rotateImageData(frame, format, out, type, width, height);
    return out;
  };
  EXPECT_THAT(turned(IR_PROC_src_fmt_t::kY14, kRotateLeft90, 3, 2),
              ElementsAre(3, 0, 6, 0, 2, 0, 5, 0, 1, 0, 4, 0));
  EXPECT_THAT(turned(IR_PROC_src_fmt_t::kRgb, kRotate180, 2, 2),
              ElementsAre(0, 6, 0, 4, 0, 5, 0, 3, 0, 1, 0, 2));
  // Six RGB pixels would take 18 bytes, more than the 12 of either buffer, so nothing is written.
  EXPECT_EQ(turned(IR_PROC_src_fmt_t::kRgb, kCopy, 3, 2), untouched);
  // Cut to 16 bits this width would be 3, which fits; the size must be checked before any
  // narrowing.
  EXPECT_EQ(turned(IR_PROC_src_fmt_t::kY14, kMirror, 65536 + 3, 2), untouched);

  const auto converted = [&](IR_Data_Convert_t type, int width, int height) {
    Bytes out = untouched;
    KWImageUtil::convertImageData(frame, out, type, width, height);
    return out;
  };
  EXPECT_THAT(converted(IR_Data_Convert_t::kRgbToBgr, 2, 2), ElementsAre(2, 0, 1, 0, 3, 0, 5, 0, 4, 0, 6, 0));
  // The input fits, but the output would need 18 bytes.
  EXPECT_EQ(converted(IR_Data_Convert_t::kY14ToRgb, 3, 2), untouched);
  EXPECT_EQ(converted(IR_Data_Convert_t::kRawDataCut, 1, 1), untouched);
}

TEST(ImageUtil, OnlyTheTemperatureWindowIsColoured) {
  // Luma sits in the even bytes, and a chroma of 128 is neutral.
  const Bytes y422 = {64, 128, 64, 128, 128, 128, 128, 128};
  const std::uint16_t temperatures[] = {4799, 4800, 4960, 4961};  // 300 K and 310 K, and a step outside.

  Bytes rgb(12);
  // The upper limit comes before the lower, and both are included. Raw values are sixteenths of a
  // kelvin, so 4800 is 300 K. Temperature only decides whether a pixel is coloured; its luma of 64
  // picks the iron colour (90, 11, 166).
  KWImageUtil::pseudoTempY422ImageDataRgbData(y422, temperatures, 310, 300, 4, TQTempUnitType::kelvin,
                                              TQPseudoMode::iron, rgb);
  EXPECT_THAT(rgb, ElementsAre(64, 64, 64, 90, 11, 166, 225, 64, 39, 128, 128, 128));

  // 300 K is 26.85 °C. The count rounds up to two pixels.
  Bytes rgba(12, 7);
  // 4799 is 299.9375 K or about 26.79 °C, below the limit, so it stays grey. The third pixel is
  // within the window but past the count, and keeps its 7s.
  KWImageUtil::pseudoTempY422ImageDataRgbaData(y422, temperatures, 100, 26.84F, 1.2F, TQTempUnitType::celsius,
                                               TQPseudoMode::iron, rgba);
  EXPECT_THAT(rgba, ElementsAre(64, 64, 64, 255, 90, 11, 166, 255, 7, 7, 7, 7));
}

TEST(ImageUtil, ColouringStaysInsideItsBuffersWhateverTheCount) {
  const Bytes y422 = {0, 128, 255, 128, 0, 128};
  Bytes rgba(9, 7);
  for (const float count : {0.0F, -1.0F, NAN}) {
    KWImageUtil::y422ImageDataToRGBA(y422, count, TQPseudoMode::rainbow, rgba);
  }
  EXPECT_THAT(rgba, testing::Each(7));
  // An endless count is limited by the buffers: nine bytes hold two whole RGBA pixels, and the
  // ninth byte stays as it was.
  KWImageUtil::y422ImageDataToRGBA(y422, INFINITY, TQPseudoMode::rainbow, rgba);
  EXPECT_THAT(rgba, ElementsAre(60, 0, 60, 255, 255, 1, 0, 255, 7));
}

TEST(ImageUtil, KelvinConvertsToEachUnit) {
  // 273.125 is exact as a float but 273.15 is not. Subtracting in single precision would give
  // about -0.024994, too far off for this comparison.
  EXPECT_FLOAT_EQ(KWImageUtil::convertKToSettingTemp(273.125F, TQTempUnitType::celsius), -0.025F);
  EXPECT_FLOAT_EQ(KWImageUtil::convertKToSettingTemp(273.125F, TQTempUnitType::kelvin), 273.125F);
  EXPECT_FLOAT_EQ(KWImageUtil::convertKToSettingTemp(273.125F, TQTempUnitType::fahrenheit), 31.955F);
  // A number that is no unit yields 0.
  EXPECT_EQ(KWImageUtil::convertKToSettingTemp(273.125F, static_cast<TQTempUnitType>(3)), 0);
}

TEST(ImageUtil, PixelBufferHoldsTheLuma) {
  const Bytes rgba = {255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0};
  const PixelBuffer buffer = KWImageUtil::pixelBufferFromCGImage(*KWImageUtil::rgbaToImage(rgba, 4, 2, 2));
  // Luma weighs the channels: red gives 0.299 * 255, about 76, and green 0.587 * 255, about 150.
  // Rows follow each other without padding.
  EXPECT_EQ(buffer.bytes, Data::copyOf(Bytes{255, 76, 150, 0}));
  EXPECT_EQ(buffer.bytesPerRow, 2);
}

}  // namespace
}  // namespace talov7
