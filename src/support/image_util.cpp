/*
 * Colours thermal frames through palettes, wraps raw pixels as images, renders views, and reduces
 * an image to grey. The three palette methods end in `colour`, which limits the work to what its
 * buffers hold; the two that take temperatures pass through `colourWindow`, which picks a palette
 * for each pixel. The methods that wrap raw pixels first ask `holdsPicture` and return an empty
 * optional if the counts disagree.
 */
#include "talov7/support/image_util.hpp"

#include <algorithm>
#include <cmath>

#include "talov7/support/palette.hpp"
#include "talov7/view/view.hpp"

namespace talov7 {
namespace {

using Bytes = KWImageUtil::Bytes;
using OutputBytes = KWImageUtil::OutputBytes;

constexpr std::size_t kY422Size = 2;
constexpr std::size_t kRgbSize = 3;
constexpr std::size_t kRgbaSize = 4;
constexpr std::uint8_t kOpaque = 255;
// A sample of 4800 is thus 300 K.
constexpr float kKelvinPerSample = 0.0625F;
constexpr double kZeroCelsius = 273.15;

// The product is formed in 64 bits because two large `int` sides could overflow. Once it equals
// `pixelNum`, that is known to be positive and may be cast to an unsigned type. Spare bytes in the
// buffer are allowed.
bool holdsPicture(std::size_t pixelsHeld, int pixelNum, int width, int height) {
  return width > 0 && height > 0 && std::int64_t{width} * height == pixelNum &&
         pixelsHeld >= static_cast<std::size_t>(pixelNum);
}

/// Writes the pixels that were asked for and that both buffers hold, each from `paletteAt(index)`.
template <std::size_t PixelSize, typename PaletteAt>
void colour(Bytes y422, float pixelNum, OutputBytes out, PaletteAt paletteAt) {
  // The negated test also turns away NaN, which must not reach the cast below.
  if (!(pixelNum > 0)) return;
  const std::size_t held = std::min(y422.size() / kY422Size, out.size() / PixelSize);
  // A fraction counts as one more pixel, 10.5 becoming 11. The minimum is taken before the cast,
  // so a huge `pixelNum` can't overflow it.
  const auto count = static_cast<std::size_t>(std::min<double>(std::ceil(pixelNum), held));
  for (std::size_t i = 0; i < count; ++i) {
    // The first byte of each pair is the level, and the second is not read. A palette holds three
    // values per level, so level 200 starts at entry 600.
    const std::int32_t* entry = &paletteAt(i)[kRgbSize * y422[kY422Size * i]];
    std::uint8_t* pixel = &out[PixelSize * i];
    for (std::size_t c = 0; c < kRgbSize; ++c) pixel[c] = static_cast<std::uint8_t>(entry[c]);
    if constexpr (PixelSize == kRgbaSize) pixel[kRgbSize] = kOpaque;
  }
}

template <std::size_t PixelSize>
void colourWindow(Bytes y422, std::span<const std::uint16_t> temperatures, float maxTemp, float minTemp,
                  float pixelNum, TQTempUnitType unit, TQPseudoMode mode, OutputBytes out) {
  const Palette& inside = paletteOfMode(mode);
  // Shortened so that `temperatures[i]` stays in range, as `colour` knows only the other two
  // buffers: 100 temperatures admit 200 bytes.
  const Bytes measured = y422.first(std::min(y422.size(), kY422Size * temperatures.size()));
  colour<PixelSize>(measured, pixelNum, out, [&](std::size_t i) -> const Palette& {
    // The limits are compared in the unit of `unit`, so `minTemp` and `maxTemp` must be given in
    // it too. Both ends belong to the window; pixels outside it take the grey ramp of mode 16.
    const float shown = KWImageUtil::convertKToSettingTemp(temperatures[i] * kKelvinPerSample, unit);
    return shown >= minTemp && shown <= maxTemp ? inside : pseudocolorMapTableOfMode16;
  });
}

}  // namespace

std::optional<Image> KWImageUtil::rgbToImage(Bytes rgb, int pixelNum, int width, int height) {
  // Must precede the allocation: a negative `pixelNum` would turn into an enormous unsigned size
  // there.
  if (!holdsPicture(rgb.size() / kRgbSize, pixelNum, width, height)) return std::nullopt;
  const Data rgba = Data::make(kRgbaSize * pixelNum, [&](OutputBytes out) {
    for (std::size_t i = 0; i < out.size() / kRgbaSize; ++i) {
      std::copy_n(&rgb[kRgbSize * i], kRgbSize, &out[kRgbaSize * i]);
      out[kRgbaSize * i + kRgbSize] = kOpaque;
    }
  });
  return rgbaToImage(rgba, pixelNum, width, height);
}

std::optional<Image> KWImageUtil::rgbaToImage(Bytes rgba, int pixelNum, int width, int height) {
  if (!holdsPicture(rgba.size() / kRgbaSize, pixelNum, width, height)) return std::nullopt;
  // Takes just the bytes of the picture, leaving out any that follow in the buffer.
  return Image::fromRgba(width, height, Data(rgba.data(), kRgbaSize * pixelNum));
}

std::optional<Image> KWImageUtil::rgbaToImage(const Data& rgba, int pixelNum, int width, int height) {
  if (!holdsPicture(rgba.size() / kRgbaSize, pixelNum, width, height)) return std::nullopt;
  return Image::fromRgba(width, height, rgba.first(kRgbaSize * pixelNum));
}

std::optional<Image> KWImageUtil::convertViewToImage(ui::View& view) {
  return convertViewToImage(view, device::screen().scale);
}

std::optional<Image> KWImageUtil::convertViewToImage(ui::View& view, double scale) {
  // Settles pending layout before the size is read and the view drawn; otherwise the picture could
  // show outdated positions.
  view.layoutIfNeeded();
  return ui::drawImage(view.frame().size(), scale, [&](ui::Painter& painter) { view.render(painter); });
}

std::optional<Image> KWImageUtil::scaleToSize(const Image& image, Size size) {
  // Covering the last pixels only in part would leave a translucent seam, which a JPEG shows as dark.
  const Rect whole{0, 0, std::ceil(size.width), std::ceil(size.height)};
  // At scale 1 a point is a pixel, so the result doesn't depend on the screen. The image is
  // stretched to the given size, whatever its proportions.
  return ui::drawImage(whole.size(), 1, [&](ui::Painter& painter) { painter.drawImage(image, whole); });
}

void KWImageUtil::pseudoTempY422ImageDataRgbData(Bytes y422, std::span<const std::uint16_t> tempData,
                                                 float maxTemp, float minTemp, float pixelNum,
                                                 TQTempUnitType tempUnit, TQPseudoMode pseudoMode,
                                                 OutputBytes rgbData) {
  colourWindow<kRgbSize>(y422, tempData, maxTemp, minTemp, pixelNum, tempUnit, pseudoMode, rgbData);
}

void KWImageUtil::pseudoTempY422ImageDataRgbaData(Bytes y422, std::span<const std::uint16_t> tempData,
                                                  float maxTemp, float minTemp, float pixelNum,
                                                  TQTempUnitType tempUnit, TQPseudoMode pseudoMode,
                                                  OutputBytes rgbaData) {
  colourWindow<kRgbaSize>(y422, tempData, maxTemp, minTemp, pixelNum, tempUnit, pseudoMode, rgbaData);
}

void KWImageUtil::y422ImageDataToRGBA(Bytes y422, float pixelNum, TQPseudoMode pseudoMode,
                                      OutputBytes rgbaData) {
  const Palette& palette = paletteOfMode(pseudoMode);
  // The index is ignored, as one palette serves the whole frame.
  colour<kRgbaSize>(y422, pixelNum, rgbaData, [&](std::size_t) -> const Palette& { return palette; });
}

// For 300 K this gives 26.85 °C or 80.33 °F. The subtraction runs in double and is narrowed to
// float at the end.
float KWImageUtil::convertKToSettingTemp(float kelvin, TQTempUnitType tempUnit) {
  switch (tempUnit) {
    case TQTempUnitType::celsius:
      return static_cast<float>(kelvin - kZeroCelsius);
    case TQTempUnitType::kelvin:
      return kelvin;
    case TQTempUnitType::fahrenheit:
      return static_cast<float>((kelvin - kZeroCelsius) * 1.8 + 32);
  }
  // Reached only with a value that is none of the enumerators.
  return 0;
}

PixelBuffer KWImageUtil::pixelBufferFromCGImage(const Image& image) {
  const Bytes rgba = image.rgba().bytes();
  Data grey = Data::make(rgba.size() / kRgbaSize, [&](OutputBytes out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      // The luma weights of ITU-R BT.601, in thousandths.
      const std::uint8_t* pixel = &rgba[kRgbaSize * i];
      // Adding 500 rounds to the nearest level. The weights sum to 1000, so white stays at 255 and
      // the result fits a byte; pure red gives 76745 / 1000 = 76. Alpha is not considered.
      out[i] = static_cast<std::uint8_t>((299U * pixel[0] + 587U * pixel[1] + 114U * pixel[2] + 500) / 1000);
    }
  });
  // One byte per pixel and no padding, so a row is as long as the image is wide.
  return {.width = image.width(),
          .height = image.height(),
          .bytesPerRow = image.width(),
          .bytes = std::move(grey)};
}

}  // namespace talov7
