/*
 * Computes what a Gaussian blur takes away from an image, by the blur's own direct path if that
 * succeeds, else by blurring and then subtracting.
 */
#include "isp/kernels/detail.hpp"

#include <algorithm>

#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

TALOV7_VECTORISED void subtract(std::span<const Y14> image, const Y14* blurred, std::int16_t* detail) {
  for (std::size_t i = 0; i < image.size(); ++i) detail[i] = static_cast<std::int16_t>(image[i] - blurred[i]);
}

}  // namespace

void subtractBlur(std::span<const Y14> image, const Y14* blurred, std::int16_t* detail) {
  vectorised<subtract>(image, blurred, detail);
}

void detailextract(const Y14* image, ImageSize size, const GaussianBlur& blur, std::int16_t* detail) {
  if (!blur) {
    std::fill_n(detail, size.count(), 0);
    return;
  }
  if (blur.extractDetail(image, size, detail)) return;
  // The output buffer first holds the blurred image, which spares a second one; the subtraction
  // reads each element before overwriting it.
  auto* blurred = reinterpret_cast<Y14*>(detail);
  blur(image, size, blurred);
  subtractBlur({image, size.count()}, blurred, detail);
}

}  // namespace talov7::isp
