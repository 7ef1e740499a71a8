#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "talov7/ir/ir_util.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/platform/image.hpp"
#include "talov7/support/codes.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

namespace ui {
class View;
}

/// An 8-bit grey picture, as video encoders take it.
struct PixelBuffer {
  /// The four-character code "L008": one component of 8 bits.
  static constexpr std::uint32_t kOneComponent8 = 0x4C303038;

  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::uint32_t pixelFormat = kOneComponent8;
  Data bytes;
};

/// Conversions between frame buffers and images. Buffers belong to the caller, have no padding between
/// rows and are never read or written past their end. Any thread unless noted.
///
/// A Y422 buffer has two bytes a pixel, the first being the grey level; a temperature buffer has one
/// sample in 1/16 K a pixel.
class KWImageUtil {
 public:
  using Bytes = std::span<const std::uint8_t>;
  using OutputBytes = std::span<std::uint8_t>;

  KWImageUtil() = delete;

  /// An image of scale 1 with a copy of the pixels (alpha premultiplied). Nothing unless `pixelNum` is
  /// width × height and the buffer holds that many pixels.
  static std::optional<Image> rgbToImage(Bytes rgb, int pixelNum, int width, int height);
  static std::optional<Image> rgbaToImage(Bytes rgba, int pixelNum, int width, int height);

  /// The same, sharing the pixels instead of copying them.
  static std::optional<Image> rgbaToImage(const Data& rgba, int pixelNum, int width, int height);

  /// Turn or mirror a frame of that size, and convert its pixel format. The output stays untouched for an
  /// unknown type or format, and when a buffer is too small. Buffers of 16-bit samples must be aligned for
  /// them.
  static void rotateImageData(Bytes imageData, IR_PROC_src_fmt_t srcFmt, OutputBytes outputData,
                              IR_PROCESS_TRANSFORM_TYPE transformType, int width, int height);
  static void convertImageData(Bytes imageData, OutputBytes outputData, IR_Data_Convert_t convertType,
                               int width, int height);

  /// The view and its descendants at that many pixels per point, by default the screen's, transparent where
  /// they draw nothing. Nothing for an empty frame. Main thread.
  static std::optional<Image> convertViewToImage(ui::View& view);
  static std::optional<Image> convertViewToImage(ui::View& view, double scale);

  /// The whole image stretched to the size, rounded up to whole pixels, at scale 1. Nothing for an empty
  /// size.
  static std::optional<Image> scaleToSize(const Image& image, Size size);

  /// Colours the pixels whose temperature lies within `minTemp` to `maxTemp` (inclusive, in `tempUnit`)
  /// with the palette and leaves the others grey. A fractional `pixelNum` rounds up.
  static void pseudoTempY422ImageDataRgbData(Bytes y422, std::span<const std::uint16_t> tempData,
                                             float maxTemp, float minTemp, float pixelNum,
                                             TQTempUnitType tempUnit, TQPseudoMode pseudoMode,
                                             OutputBytes rgbData);
  static void pseudoTempY422ImageDataRgbaData(Bytes y422, std::span<const std::uint16_t> tempData,
                                              float maxTemp, float minTemp, float pixelNum,
                                              TQTempUnitType tempUnit, TQPseudoMode pseudoMode,
                                              OutputBytes rgbaData);

  /// Colours every pixel with the palette, opaque.
  static void y422ImageDataToRGBA(Bytes y422, float pixelNum, TQPseudoMode pseudoMode, OutputBytes rgbaData);

  /// The temperature in the unit; 0 for an unknown unit.
  static float convertKToSettingTemp(float kelvin, TQTempUnitType tempUnit);

  /// The image in grey; what is transparent turns black.
  static PixelBuffer pixelBufferFromCGImage(const Image& image);
};

}  // namespace talov7
#pragma GCC visibility pop
