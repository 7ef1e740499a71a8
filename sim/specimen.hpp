#pragma once

// The physical model. A pixel's signal, which the sensor reports as 16383 − signal, is
//
//   level + offset + drift · (T − 30 °C) + (code − 6) · code step
//     + gain · response(T) · (radiance through the lens + housing(T) − radiance of a black body at T)
//
// with T the temperature of the focal plane. The last term is zero behind the closed shutter.

#include <array>
#include <cstdint>
#include <vector>

#include "random.hpp"
#include "talov7/sim/sensor.hpp"

namespace talov7::sim {

inline constexpr int kFullScale = 16383;

/// The rows below these carry the focal-plane reading instead of pixels.
inline constexpr int kPixelRows = 202;
inline constexpr int kSensorPixels = kFrameWidth * kPixelRows;
inline constexpr int kImagePixels = kImageWidth * kImageHeight;

/// The offset code that the SDK's bring-up gives all pixels.
inline constexpr int kNeutralCode = 6;
inline constexpr int kHighestCode = 15;

inline constexpr double kReferenceCelsius = 30;

/// Where a pixel of the picture lies in the frame.
constexpr int frameIndex(int x, int y) {
  return (kImageWindow.y + y) * kFrameWidth + kImageWindow.x + x;
}

/// What all sensors share in one gain, in counts.
struct Readout {
  float countsPerKelvin;  ///< On a scene of 25 °C.
  float level;            ///< Leaves room for the whole range in every pixel, at the neutral code.
  float codeStep;
  float pixelNoise;
  float stripeNoise;
  float driftPerKelvin;  ///< Its spread over the pixels.
};

constexpr Readout readout(Gain gain) {
  return gain == Gain::high ? Readout{50, 3800, 600, 2.5F, 1.5F, 1} : Readout{8, 2000, 850, 1, 0.5F, 0.16F};
}

/// The register values at which a sensor has its calibrated response and level.
struct Trims {
  int adcGain;
  int ldo;
};

/// The focal plane's thermometer. Its reading maps to tenths of a kelvin above −273 °C along this line.
struct Thermometer {
  static constexpr int kSlopeQ14 = -4800;
  static constexpr int kTenthsAtZeroCelsius = 2730;

  int intercept = 5000;

  std::uint16_t reading(double celsius) const;
};

/// What sets one sensor apart from the others.
struct Specimen {
  /// The design, without any scatter: what the SDK's default calibration describes.
  Specimen();

  /// As it leaves the production line.
  explicit Specimen(std::uint32_t seed);

  void age(const Ageing& ageing, Random& random);

  /// Counts per W/(m²·sr) of a pixel of gain 1.
  double response(Gain gain, double focalPlaneCelsius) const;

  const Trims& trims(Gain gain) const { return gain == Gain::high ? highTrims : lowTrims; }

  /// A stuck pixel has no gain.
  bool isDead(int index) const { return gains[index] == 0; }

  double sensitivity = 1;
  float lensGlow = 0;  ///< W/(m²·sr)
  Thermometer thermometer;
  Trims highTrims{33, 69};
  Trims lowTrims{46, 69};

  /// By pixel of the frame. Drifts are in units of the readout's spread.
  std::vector<float> gains;
  std::vector<float> offsets;
  std::vector<float> drifts;

  /// By pixel of the picture: W/(m²·sr) at the reference temperature, and zero at the centre.
  std::vector<float> housing;
};

/// The factor on the housing pattern: a warmer housing glows more.
constexpr double housingStrength(double focalPlaneCelsius) {
  return 1 + 0.005 * (focalPlaneCelsius - kReferenceCelsius);
}

}  // namespace talov7::sim
