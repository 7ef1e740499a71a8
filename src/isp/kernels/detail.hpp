#pragma once

#include <cstdint>
#include <span>

#include "isp/core/gaussian_blur.hpp"

namespace talov7::isp {

/// Takes the blurred image from the image, in 16 bits. The result may replace either.
void subtractBlur(std::span<const Y14> image, const Y14* blurred, std::int16_t* detail);

/// Writes the detail layer of an image: 0 everywhere when the blur is unusable.
void detailextract(const Y14* image, ImageSize size, const GaussianBlur& blur, std::int16_t* detail);

}  // namespace talov7::isp
