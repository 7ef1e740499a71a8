#pragma once

#include <array>

namespace talov7::sim {

inline constexpr double kZeroCelsius = 273.15;

/// Planck's law at one wavelength, in W/(m²·sr·µm).
double spectralRadiance(double micrometres, double kelvin);

/// The sensor's band, in µm.
inline constexpr double kBandStart = 8;
inline constexpr double kBandEnd = 14;

/// Integrates a function of the wavelength over the band, by Simpson's rule.
template <typename Function>
double integrateOverBand(Function&& function) {
  constexpr int kSteps = 24;
  constexpr double kStep = (kBandEnd - kBandStart) / kSteps;
  double sum = function(kBandStart) + function(kBandEnd);
  for (int i = 1; i < kSteps; ++i) sum += (i % 2 == 1 ? 4 : 2) * function(kBandStart + i * kStep);
  return sum * kStep / 3;
}

/// The radiance of a black body within the band, in W/(m²·sr).
class Blackbody {
 public:
  static const Blackbody& curve();

  /// Beyond the table the curve is as good as straight. NaN counts as absolute zero.
  float radiance(float celsius) const {
    constexpr float kHottest = 1e5F;
    float kelvin = celsius + static_cast<float>(kZeroCelsius);
    kelvin = kelvin > 0 ? (kelvin < kHottest ? kelvin : kHottest) : 0;
    const int below = kelvin < kSize - 2 ? static_cast<int>(kelvin) : kSize - 2;
    return table_[below] + (kelvin - below) * (table_[below + 1] - table_[below]);
  }

  /// The inverse, for a positive radiance.
  double celsius(double radiance) const;

  /// How much the radiance grows per kelvin at 25 °C.
  float radiancePerKelvin() const { return radiance(25.5F) - radiance(24.5F); }

 private:
  static constexpr int kSize = 2048;

  Blackbody();

  std::array<float, kSize> table_{};  ///< By whole kelvins.
};

}  // namespace talov7::sim
