/*
 * Sharpens a frame by splitting off its fine detail and adding it back, amplified, to a
 * gain-controlled version. The detail is the source minus its blur, taken before gain control
 * changes the levels. Its strength selects the amplification for each pixel, and the sum is
 * limited to the range from 0 to kMaxY14.
 */
#include <cstdlib>

#include "ir/libvadozaess/library.hpp"

namespace talov7::vadozaess {
namespace {

constexpr std::int32_t kBlurSize = 3;
// At size 3 the filter uses its fixed kernel, so this only has to be positive.
constexpr float kBlurSigma = 1.0F;

// The gain is flat up to the first threshold, between the second and third, and beyond the fourth,
// with straight ramps in between. Gains 1, 2, 3 and thresholds 10, 20, 40, 60 give 1.5 at strength
// 15 and 2.5 at 50. A ramp is entered only with its strength above one threshold and not above the
// next, so it never divides by 0.
float detailGain(std::int64_t detail, const y14_dde_param& param) {
  const std::int64_t strength = std::abs(detail);
  const auto ramp = [strength](float fromGain, std::int64_t from, float toGain, std::int64_t to) {
    return (fromGain * static_cast<float>(to - strength) + toGain * static_cast<float>(strength - from)) /
           static_cast<float>(to - from);
  };
  // Binds by position, so the order of the members in y14_dde_param matters.
  const auto& [coef, thresh] = param;
  if (strength <= thresh[0]) return coef[0];
  if (strength <= thresh[1]) return ramp(coef[0], thresh[0], coef[1], thresh[1]);
  if (strength <= thresh[2]) return coef[1];
  if (strength <= thresh[3]) return ramp(coef[1], thresh[2], coef[2], thresh[3]);
  return coef[2];
}

}  // namespace

int y14_image_extract_detail(const std::uint16_t* source, Resolution resolution, std::int16_t* detail) {
  if (detail == nullptr) return VADOZA_FAIL("data is NULL");
  const auto blurred = allocate<std::uint16_t>(resolution.pixels());
  if (!blurred) {
    VADOZA_ERROR("alloc blured image memory failed");
    return kNoMemory;
  }
  // A null source is refused in this call, before the loop below reads it.
  if (const int code = gaussian_filter(source, resolution, kBlurSize, blurred.get(), kBlurSigma);
      code != kOk) {
    VADOZA_ERROR("gaussian blur is NULL");
    return code;
  }
  for (std::size_t i = 0; i < resolution.pixels(); ++i) {
    detail[i] = static_cast<std::int16_t>(source[i] - blurred[i]);
  }
  return kOk;
}

int dde_coefficient_calculate(std::int32_t detail, const y14_dde_param* param, float* gain) {
  if (param == nullptr || gain == nullptr) return VADOZA_FAIL("data is NULL");
  *gain = detailGain(detail, *param);
  return kOk;
}

int y14_image_digital_detail_enhance(const std::uint16_t* base, const std::int16_t* detail,
                                     Resolution resolution, const y14_dde_param* param,
                                     std::uint16_t* destination) {
  if (base == nullptr || detail == nullptr || param == nullptr || destination == nullptr) {
    return VADOZA_FAIL("data is NULL");
  }
  for (std::size_t i = 0; i < resolution.pixels(); ++i) {
    // A detail of -20 with a gain of 1.5 on a base of 1000 gives 970.
    const float sharpened = detailGain(detail[i], *param) * detail[i] + base[i];
    destination[i] = std::clamp(truncated<std::int32_t>(sharpened), 0, kMaxY14);
  }
  return kOk;
}

int y14_image_enhance(const std::uint16_t* source, Resolution resolution, const y14_enhance_param* param,
                      std::uint16_t* destination) {
  if (source == nullptr || param == nullptr || destination == nullptr) return VADOZA_FAIL("data is NULL");
  const auto detail = allocate<std::int16_t>(resolution.pixels());
  if (!detail) {
    VADOZA_ERROR("alloc detail image memory failed");
    return kNoMemory;
  }
  const auto base = allocate<std::uint16_t>(resolution.pixels());
  if (!base) {
    VADOZA_ERROR("alloc agc image memory failed");
    return kNoMemory;
  }

  if (const int code = y14_image_extract_detail(source, resolution, detail.get()); code != kOk) {
    VADOZA_ERROR("Y14 image extract detail failed\n");
    return code;
  }
  // Gain control writes its stretch limits back, so it gets a copy and the caller's parameters
  // stay as they were.
  y14_agc_param agc = param->agc;
  if (const int code = y14_image_auto_gain_control(source, resolution.pixels(), &agc, base.get());
      code != kOk) {
    VADOZA_ERROR("y14 image auto gain control failed\n");
    return code;
  }
  // The destination is first written here, so an earlier failure leaves it untouched, and it may
  // be the source buffer.
  if (y14_image_digital_detail_enhance(base.get(), detail.get(), resolution, &param->dde, destination) !=
      kOk) {
    return VADOZA_FAIL("y14 image digital detail enhance failed\n");
  }
  return kOk;
}

}  // namespace talov7::vadozaess
