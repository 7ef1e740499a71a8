/*
 * Evaluates Planck's law and tabulates its integral over the band by whole kelvins, for conversion
 * in both directions.
 */
#include "radiometry.hpp"

#include <algorithm>
#include <cmath>

namespace talov7::sim {

double spectralRadiance(double micrometres, double kelvin) {
  constexpr double kFirstRadiationConstant = 1.191042972e8;  // W·µm⁴/(m²·sr)
  constexpr double kSecondRadiationConstant = 14387.76877;   // µm·K
  const double squared = micrometres * micrometres;
  return kFirstRadiationConstant / (squared * squared * micrometres) /
         std::expm1(kSecondRadiationConstant / (micrometres * kelvin));
}

Blackbody::Blackbody() {
  // Entry 0 stays zero, since the formula divides by the temperature.
  for (int kelvin = 1; kelvin < kSize; ++kelvin) {
    table_[kelvin] = static_cast<float>(
        integrateOverBand([kelvin](double micrometres) { return spectralRadiance(micrometres, kelvin); }));
  }
}

const Blackbody& Blackbody::curve() {
  // Built on the first call only; the language makes concurrent first calls wait for it.
  static const Blackbody curve;
  return curve;
}

double Blackbody::celsius(double radiance) const {
  // Leaving out both end entries keeps a neighbour on either side, so radiances beyond the table
  // extend its last segment.
  const auto above = std::upper_bound(table_.begin() + 1, table_.end() - 1, radiance) - table_.begin();
  const double fraction = (radiance - table_[above - 1]) / (table_[above] - table_[above - 1]);
  return static_cast<double>(above - 1) + fraction - kZeroCelsius;
}

}  // namespace talov7::sim
