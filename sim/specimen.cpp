/*
 * Builds the physical properties of one simulated sensor and lets them age. The default
 * constructor sets the design values; the seeded one starts from these and adds production
 * scatter, most of it through the same age() that later wear uses. Changes pile up on the
 * per-pixel arrays, so the order of calls and of random draws shapes the result. The thermometer
 * and response formulas then turn temperatures into raw readings and counts.
 */
#include "specimen.hpp"

#include <algorithm>
#include <cmath>

#include "radiometry.hpp"

namespace talov7::sim {
namespace {

constexpr float kGainSpread = 0.03F;
constexpr float kOffsetSpread = 200;
constexpr float kStripeSpread = 30;
constexpr int kDeadPixels = 24;
constexpr double kHousingKelvin = 1.2;
constexpr double kResponsePerKelvin = 0.002;

/// Production rejects sensors with a pixel further out than this many deviations.
float screened(Random& random) {
  constexpr float kLimit = 2.5F;
  // Outliers are moved to the limit, not drawn again: 3.1 becomes 2.5.
  return std::clamp(random.normal(), -kLimit, kLimit);
}

/// Adds a shape that is given over −1 to 1 in both directions.
template <typename Shape>
void addHousing(std::vector<float>& housing, double kelvin, Shape shape) {
  const double peak = kelvin * Blackbody::curve().radiancePerKelvin();
  for (int y = 0; y < kImageHeight; ++y) {
    for (int x = 0; x < kImageWidth; ++x) {
      // The first column maps to −1 and the middle one to 0; the last stays just short of 1.
      const double value = shape(2.0 * x / kImageWidth - 1, 2.0 * y / kImageHeight - 1);
      housing[y * kImageWidth + x] += static_cast<float>(peak * value);
    }
  }
}

/// The corners see most of the lens barrel. It is round, and the picture is 4 by 3.
double barrel(double u, double v) {
  // The weights are (4/5)² and (3/5)², so the value is the squared distance from the centre, with
  // 1 at the corners.
  return 0.64 * u * u + 0.36 * v * v;
}

/// A housing that is warmer on one side.
double lopsided(double u, double v) {
  return 0.5 * u + 0.2 * v + 0.3 * v * v;
}

void addStripes(std::vector<float>& offsets, double spread, Random& random) {
  std::array<float, kFrameWidth> columns{};
  for (float& column : columns) column = screened(random);
  for (int y = 0; y < kPixelRows; ++y) {
    const float row = screened(random);
    for (int x = 0; x < kFrameWidth; ++x) {
      // Row and column add up, so a spread of 30 shifts a pixel by at most 150 counts.
      offsets[y * kFrameWidth + x] += static_cast<float>(spread * (row + columns[x]));
    }
  }
}

}  // namespace

std::uint16_t Thermometer::reading(double celsius) const {
  const double tenths = kTenthsAtZeroCelsius + 10 * celsius;
  // Solves tenths = intercept + reading · slope / 2^14 for the reading. At 30 °C and intercept
  // 5000, −1970 · 16384 / −4800 gives 6724; the slope is negative, so a warmer sensor reads lower.
  return static_cast<std::uint16_t>(std::lround((tenths - intercept) * (1 << 14) / kSlopeQ14));
}

Specimen::Specimen()
    : gains(kSensorPixels, 1), offsets(kSensorPixels), drifts(kSensorPixels), housing(kImagePixels) {
  addHousing(housing, kHousingKelvin, barrel);
}

Specimen::Specimen(std::uint32_t seed) : Specimen() {
  // One sequence feeds everything below, so an added or moved draw changes each later value for
  // the same seed.
  Random random(seed, Random::Use::manufacture);
  sensitivity += 0.004 * screened(random);
  thermometer.intercept += random.between(-8, 8);
  for (Trims* trims : {&highTrims, &lowTrims}) {
    trims->adcGain += random.between(-3, 3);
    trims->ldo += random.between(-4, 4);
  }
  for (float& drift : drifts) drift = screened(random);

  Ageing scatter{.gainSpread = kGainSpread,
                 .offsetSpread = kOffsetSpread,
                 .stripeSpread = kStripeSpread,
                 .housingKelvin = 0.1 * screened(random)};
  for (int i = 0; i < kDeadPixels; ++i) {
    // Places may repeat, so a sensor can have fewer than 24 dead pixels.
    scatter.deadPixels.push_back({random.between(0, kImageWidth - 1), random.between(0, kImageHeight - 1)});
  }
  age(scatter, random);
}

void Specimen::age(const Ageing& ageing, Random& random) {
  sensitivity *= ageing.gain;
  lensGlow += static_cast<float>(ageing.biasKelvin * Blackbody::curve().radiancePerKelvin());
  // Being a product, this leaves a dead pixel's zero gain at zero however often the sensor ages.
  for (float& gain : gains) gain *= static_cast<float>(1 + ageing.gainSpread * screened(random));
  for (float& offset : offsets) offset += static_cast<float>(ageing.offsetSpread * screened(random));
  addStripes(offsets, ageing.stripeSpread, random);
  addHousing(housing, ageing.housingKelvin, lopsided);
  for (const Pixel& pixel : ageing.deadPixels) {
    // Coordinates outside the picture are skipped; their index could hit another pixel or miss the
    // array.
    if (pixel.x >= 0 && pixel.x < kImageWidth && pixel.y >= 0 && pixel.y < kImageHeight) {
      gains[frameIndex(pixel.x, pixel.y)] = 0;
    }
  }
}

double Specimen::response(Gain gain, double focalPlaneCelsius) const {
  // The bracket is 1 at 30 °C and 1.02 at 40 °C.
  return sensitivity * readout(gain).countsPerKelvin / Blackbody::curve().radiancePerKelvin() *
         (1 + kResponsePerKelvin * (focalPlaneCelsius - kReferenceCelsius));
}

}  // namespace talov7::sim
