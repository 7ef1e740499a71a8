#pragma once

// The arithmetic of temperature correction, without checks or messages.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ir/arithmetic.hpp"
#include "talov7/ir/temp_correct.hpp"

namespace talov7::ruzuze {

constexpr double kZeroCelsius = 273.15;

/// Table temperatures are in 1/16 K.
constexpr int kStepsPerKelvin = 16;

constexpr int kQ14Bits = 14;
constexpr std::uint32_t kQ14One = 1U << kQ14Bits;
constexpr std::uint32_t kQ14Half = kQ14One / 2;

/// The NUC curve's c1 and c2 are Q20.
constexpr int kCurveBits = 20;

/// Below this the radiometric equation would amplify little but noise.
constexpr double kLeastEmissivity = 0.001;

constexpr bool seesObject(std::uint32_t tau, float ems) {
  return tau != 0 && ems >= kLeastEmissivity;
}

constexpr float toKelvin(float celsius) {
  return static_cast<float>(celsius + kZeroCelsius);
}

constexpr double fourthPower(double value) {
  return (value * value) * (value * value);
}

/// A wrapped negative value counts as too large.
constexpr std::uint16_t saturatedNuc(std::uint32_t value) {
  return std::min<std::uint32_t>(value, ir::kMaxY14);
}

/// What reaches the camera: a share of the object's radiation, and the surroundings' for the rest.
class Radiation {
 public:
  Radiation(std::uint32_t tau, float ems, float ambientTemp)
      : objectShare_(static_cast<float>(tau) * ems / kQ14One),
        surroundings_((1 - double{ems} * tau / kQ14One) * fourthPower(ambientTemp + kZeroCelsius)) {}

  float objectTemp(float measuredTemp) const {
    return celsiusOf((fourthPower(toKelvin(measuredTemp)) - surroundings_) / objectShare_);
  }

  float measuredTemp(float objectTemp) const {
    return celsiusOf(surroundings_ + objectShare_ * fourthPower(toKelvin(objectTemp)));
  }

 private:
  static float celsiusOf(double radiation) {
    const auto kelvin = static_cast<float>(std::sqrt(std::sqrt(std::max(radiation, 0.0))));
    return static_cast<float>(kelvin - kZeroCelsius);
  }

  float objectShare_;
  double surroundings_;
};

/// In pascals, by the Magnus formula, within the range that the humidity adjustment holds for.
inline float vapourPressure(float humidity, float celsius) {
  constexpr float kDriest = 800;
  constexpr float kDampest = 3000;
  const double saturation = 611.2 * std::exp(17.67 * celsius / (celsius + 243.5));
  return std::clamp(static_cast<float>(saturation * humidity), kDriest, kDampest);
}

/// What `humidityCoefficient` gives from the hottest target of the tables up.
enum class AboveHottest {
  none,  ///< 0, as the temperature library's own corrections have it.
  held,  ///< Its value at that target, so that it runs on without a step.
};

/// The exponent of `humidityFactor` for each doubling of the distance.
constexpr float humidityCoefficient(double kelvin, AboveHottest above = AboveHottest::none) {
  constexpr double kKnee = 410.15;
  constexpr double kHottest = 1273.15;
  constexpr double kAtKnee = -0.04;
  if (above == AboveHottest::held && kelvin >= kHottest) {
    return static_cast<float>((fourthPower(kHottest / kKnee) - 1) * -0.003 + kAtKnee);
  }
  if (!(kelvin >= kZeroCelsius && kelvin < kHottest)) return 0;
  return static_cast<float>(kelvin < kKnee ? (fourthPower(kKnee / kelvin) - 1) * 0.01 + kAtKnee
                                           : (fourthPower(kelvin / kKnee) - 1) * -0.003 + kAtKnee);
}

/// What a tabulated transmittance is multiplied by at another vapour pressure.
inline double humidityFactor(std::uint32_t pressure, float distance, float coefficient) {
  constexpr float kTabulatedPressure = 1425;
  constexpr double kLog2OfE = 1.4427;
  const double doublings = std::log(std::max<double>(distance, 1)) * kLog2OfE;
  return std::pow(double{static_cast<float>(pressure) / kTabulatedPressure}, doublings * coefficient);
}

/// The shares of the atmosphere, (1 - t) / (e t), and of the reflection, (1 - e) / e, in Q14.
struct EnvWeights {
  std::uint32_t atmosphere;
  std::uint32_t reflection;
};

/// Emissivity and transmittance have `fractionBits` bits and are not 0.
constexpr EnvWeights environmentWeights(std::int64_t ems, std::int64_t tau, int fractionBits) {
  const std::int64_t one = std::int64_t{1} << fractionBits;
  return {static_cast<std::uint32_t>((one - tau) * one * kQ14One / (ems * tau)),
          static_cast<std::uint32_t>((one - ems) * kQ14One / ems)};
}

/// KE is 1 / (e t); BE is the sum of the atmosphere's and the reflection's NUC by their weights.
constexpr EnvFactor environmentFactor(std::int64_t ems, std::int64_t tau, int fractionBits,
                                      std::uint64_t atmosphereNuc, std::uint64_t reflectedNuc) {
  const std::int64_t one = std::int64_t{1} << fractionBits;
  const EnvWeights weights = environmentWeights(ems, tau, fractionBits);
  const std::uint64_t sum = weights.atmosphere * atmosphereNuc + weights.reflection * reflectedNuc;
  return {static_cast<std::uint32_t>(one * one * kQ14One / (ems * tau)),
          static_cast<std::uint32_t>((sum + kQ14Half) >> kQ14Bits)};
}

}  // namespace talov7::ruzuze
