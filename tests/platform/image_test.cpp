/*
 * Takes a small synthetic picture through the PNG and JPEG coders and back. PNG must return the
 * very same bytes, while JPEG may differ slightly but must decode exactly as the djpeg tool does.
 * Cut files and sizes that do not match the pixels must be refused.
 */
#include "talov7/platform/image.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "harness/harness.hpp"

namespace talov7::test {
namespace {

/// 24 × 16, with red rising to the right and green downwards.
Image ramp(int alpha) {
  // Colours are stored already multiplied by alpha: at alpha 100 a red of 230 becomes 90, and the
  // fourth value, 255, becomes alpha itself.
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      for (const int value : {x * 10, y * 15, 90, 255})
        rgba.push_back(static_cast<std::uint8_t>(value * alpha / 255));
    }
  }
  return Image::fromRgba(24, 16, Data::copyOf(rgba)).value();
}

TEST(Image, PngKeepsEveryPixelAlsoWhenTranslucent) {
  for (const int alpha : {255, 100, 0}) {
    const Image image = ramp(alpha);
    const Image decoded = Image::decode(image.encodePng()->bytes()).value();
    EXPECT_EQ(decoded.size(), (Size{24, 16}));
    EXPECT_EQ(decoded.rgba(), image.rgba()) << alpha;
  }
}

TEST(Image, JpegIsCloseToTheOriginalAndDecodesAsDjpegDoes) {
  const Image image = ramp(255);
  const Path file = scratchDirectory() / "ramp.jpg";
  ASSERT_TRUE(files::replace(file, image.encodeJpeg(1)->bytes()));
  const Image decoded = Image::load(file).value();
  std::string expected = "P6\n24 16\n255\n";
  for (std::size_t i = 0; i < image.rgba().size(); ++i) {
    ASSERT_NEAR(decoded.rgba().bytes()[i], image.rgba().bytes()[i], 3);
    // The P6 format has three bytes to a pixel, so each fourth byte, the alpha, is left out.
    if (i % 4 != 3) expected += decoded.rgba().text()[i];
  }
  EXPECT_EQ(outputOf("djpeg " + file.string()), expected);
}

TEST(Image, RefusesCutFilesAndPixelsOfTheWrongSize) {
  for (const Data& file : {*ramp(255).encodePng(), *ramp(255).encodeJpeg(0.8)}) {
    // The last bytes of either format carry no pixels.
    for (std::size_t size = 0; size < file.size() - 16; ++size) {
      EXPECT_FALSE(Image::decode(Data(file.data(), size).bytes())) << size;
    }
  }
  EXPECT_FALSE(Image::fromRgba(24, 17, ramp(255).rgba()));
  // The product of -24 and -16 is the right 384 pixels, so the signs have to be checked by
  // themselves.
  EXPECT_FALSE(Image::fromRgba(-24, -16, ramp(255).rgba()));
}

}  // namespace
}  // namespace talov7::test
