// The operations of KWImageUtil that the IR libraries carry out. Those trust their pointers, so the sizes
// are checked here.

#include <iterator>

#include "talov7/support/image_util.hpp"

namespace talov7 {
namespace {

/// Bytes per pixel before and after an operation.
struct PixelSizes {
  std::size_t in;
  std::size_t out;
};

// Indexed by the value of `IR_Data_Convert_t`, so the rows must keep the order of that enum. A
// conversion beyond the last row is ignored by `convertImageData`.
constexpr PixelSizes kConversionSizes[] = {
    {2, 2},  // kY16ToY14
    {2, 1},  // kY14ToY8
    {2, 3},  // kY14ToRgb
    {2, 3},  // kY14ToYuv444
    {3, 2},  // kYuv444ToYuv422
    {2, 3},  // kYuv422ToRgb
    {3, 3},  // kYuv444ToRgb
    {3, 3},  // kRgbToBgr
};

// The upper limit exists because `rotateImageData` narrows both sides to 16 bits, where 65536
// would become 0. Dividing the buffer sizes counts whole pixels only: 640 × 512 at 2 bytes needs
// 655360 bytes on that side. A larger buffer is accepted.
bool frameFits(KWImageUtil::Bytes in, KWImageUtil::Bytes out, PixelSizes sizes, int width, int height) {
  if (width < 0 || height < 0 || width > UINT16_MAX || height > UINT16_MAX) return false;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  return in.size() / sizes.in >= pixels && out.size() / sizes.out >= pixels;
}

template <typename Util>
const Util& sharedUtil(UtilType type) {
  // The cast is unchecked, so `Util` must be the class that belongs to `type`.
  return *static_cast<const Util*>(CommonIRUtil::get_instance()->instanceByType(type));
}

}  // namespace

void KWImageUtil::rotateImageData(Bytes imageData, IR_PROC_src_fmt_t srcFmt, OutputBytes outputData,
                                  IR_PROCESS_TRANSFORM_TYPE transformType, int width, int height) {
  // Formats other than RGB and BGR count as 2 bytes per pixel. A rotation keeps the number of
  // pixels and their size, hence one size for both buffers.
  const std::size_t size = srcFmt == IR_PROC_src_fmt_t::kRgb || srcFmt == IR_PROC_src_fmt_t::kBgr ? 3 : 2;
  if (!frameFits(imageData, outputData, {size, size}, width, height)) return;
  const IR_Process_handle_t handle{imageData.data(), outputData.data(), static_cast<std::uint16_t>(width),
                                   static_cast<std::uint16_t>(height)};
  sharedUtil<VADozaessUtil>(UtilType::kVADozaessUtil).transformData_data(&handle, transformType, srcFmt);
}

void KWImageUtil::convertImageData(Bytes imageData, OutputBytes outputData, IR_Data_Convert_t convertType,
                                   int width, int height) {
  const auto index = static_cast<std::size_t>(convertType);
  if (index >= std::size(kConversionSizes) ||
      !frameFits(imageData, outputData, kConversionSizes[index], width, height)) {
    return;
  }
  // The product is taken unsigned and fits: `frameFits` caps it at 65535 × 65535 = 4294836225,
  // just below 2 to the power of 32.
  const IR_Parse_handle_t handle{imageData.data(), outputData.data(),
                                 static_cast<std::uint32_t>(width) * height};
  sharedUtil<RIRudovUtil>(UtilType::kRIRudovUtil).conver_data(&handle, convertType);
}

}  // namespace talov7
