#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "optics.hpp"
#include "random.hpp"
#include "registers.hpp"
#include "specimen.hpp"

namespace talov7::sim {

/// Everything but the scene that decides what the pixels read.
struct Conditions {
  Specimen specimen;
  Registers registers;
  double focalPlaneCelsius = kReferenceCelsius;
  bool shutterOpen = true;
  float pixelNoise = 1;
  float stripeNoise = 1;
};

/// Turns radiance into counts, in three steps of which a frame repeats only those that it must.
class Detector {
 public:
  explicit Detector(std::uint32_t seed);

  /// After the conditions have changed; the whole picture must then be exposed again.
  void prepare(const Conditions& conditions, Gain gain);

  /// After the radiance in an area has changed.
  void expose(const Optics& optics, Area area);

  /// For every frame: adds the noise and digitises.
  void readOut(const Optics& optics, std::span<std::uint16_t> frame);

 private:
  void prepareResponse(const Conditions& conditions, Gain gain);
  void addNoise(std::span<std::uint16_t> frame);

  Random random_;
  std::vector<float> noise_;  ///< Each row of a frame takes a stretch of it, from a random place.

  // A pixel of the picture reads intercept − slope · radiance.
  std::vector<float> intercepts_;
  std::vector<float> slopes_;

  std::vector<float> counts_;  ///< By pixel of the frame, without noise.
  std::vector<int> stuck_;
  std::uint16_t focalPlaneReading_ = 0;
  bool shutterOpen_ = true;
  float pixelNoise_ = 0;
  float stripeNoise_ = 0;
};

}  // namespace talov7::sim
