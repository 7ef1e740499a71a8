#pragma once

// The arithmetic that the modules of the temperature chain share.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "ir/libruzuze/radiometry.hpp"
#include "isp/core/report.hpp"
#include "isp/core/samples.hpp"
#include "talov7/isp/core/image_helpers.hpp"
#include "talov7/isp/modules/env.hpp"
#include "talov7/isp/modules/ktbt.hpp"

namespace talov7::isp {

using ruzuze::EnvFactor;
using ruzuze::kQ14Bits;
constexpr int kQ14One = 1 << kQ14Bits;

/// Takes the Q14 fraction off a product, to the nearest.
template <typename Integer>
constexpr Integer roundQ14(Integer product) {
  return (product + kQ14One / 2) >> kQ14Bits;
}

/// The focal plane's temperature, on the scale of `Address_CA`.
constexpr int focalPlaneTemperature(std::int16_t slope, std::int16_t intercept, std::uint16_t vtemp) {
  return intercept + roundQ14(slope * vtemp);
}

constexpr int driftIndex(int focalPlane, std::uint16_t belowFirstEntry) {
  return std::clamp<int>(focalPlane - belowFirstEntry - 1, 0, kDriftEntries - 1);
}

/// The entry of the NUC-T table for any value.
constexpr std::uint16_t nucTableIndex(std::uint16_t nuc) {
  return std::min<std::uint16_t>(nuc >> 1, kNucTableEntries - 1);
}

constexpr double toCelsius(std::uint16_t sixteenths) {
  return static_cast<double>(sixteenths) / kStepsPerKelvin - kZeroCelsius;
}

/// The signal of the target alone, out of one that the environment has had its share in.
constexpr Y14 removeEnvironment(std::uint16_t nuc, EnvFactor factor) {
  return clampY14(roundQ14(std::int64_t{nuc} * static_cast<std::int32_t>(factor.KE)) -
                  static_cast<std::int32_t>(factor.BE));
}

/// The NUC values of the air and of what the target reflects.
struct Surroundings {
  std::uint16_t atmosphere = 0;
  std::uint16_t reflected = 0;
};

/// Looks both up by their whole kelvins; nothing, after an error line, when the table does not hold them.
inline std::optional<Surroundings> surroundingsOf(const env_param_t& env, const std::uint16_t* table,
                                                  Where where = Where()) {
  const auto lookUp = [table](std::int32_t sixteenths, std::uint16_t* nuc) {
    constexpr int kFractionBits = 4;
    const auto celsius = static_cast<float>((sixteenths >> kFractionBits) - kZeroCelsius);
    return reverse_calc_nuc_with_nuc_t(table, nuc, celsius) == kOk;
  };
  Surroundings nuc;
  if (lookUp(env.ta, &nuc.atmosphere) && lookUp(env.tu, &nuc.reflected)) return nuc;
  fail({"reverse calculate NUC value failed", where});
  return std::nullopt;
}

}  // namespace talov7::isp
