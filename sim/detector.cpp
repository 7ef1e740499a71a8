/*
 * Turns scene radiance into raw frames, with the arithmetic split by how often its inputs change.
 * `prepare` finds each pixel's level without the scene and, for the picture, a line through it;
 * `expose` evaluates that line over an area into `counts_`; `readOut` adds noise to `counts_` and
 * lays the fixed samples on top. After `prepare`, `expose` has to cover the whole picture before
 * `readOut`, because until then `counts_` lacks the scene.
 */
#include "detector.hpp"

#include <algorithm>
#include <array>

#include "area.hpp"
#include "radiometry.hpp"

namespace talov7::sim {
namespace {

constexpr int kNoiseStarts = 1 << 15;
constexpr int kFocalPlaneSample = kPixelRows * kFrameWidth + 4;

/// What each step costs by which a trim register is off.
constexpr double kResponsePerAdcStep = 0.01;
constexpr double kCountsPerLdoStep = 4;

/// Dead pixels are stuck near one end of the scale or the other.
std::uint16_t stuckValue(int index) {
  constexpr int kMargin = 100;
  return index % 2 == 0 ? kMargin : kFullScale - kMargin;
}

}  // namespace

Detector::Detector(std::uint32_t seed)
    : random_(seed, Random::Use::noise),
      noise_(kNoiseStarts + kFrameWidth),
      intercepts_(kImagePixels),
      slopes_(kImagePixels),
      counts_(kSensorPixels) {
  for (float& value : noise_) value = random_.normal();
}

void Detector::prepare(const Conditions& conditions, Gain gain) {
  const Specimen& specimen = conditions.specimen;
  const Readout mode = readout(gain);
  focalPlaneReading_ = specimen.thermometer.reading(conditions.focalPlaneCelsius);
  shutterOpen_ = conditions.shutterOpen;
  pixelNoise_ = conditions.pixelNoise * mode.pixelNoise;
  stripeNoise_ = conditions.stripeNoise * mode.stripeNoise;

  // The pixels around the picture are blind, so this is all that they ever read.
  const int ldoError = conditions.registers[Registers::kLdoTrim] - specimen.trims(gain).ldo;
  const auto level = static_cast<float>(mode.level + kCountsPerLdoStep * ldoError);
  const auto drift =
      static_cast<float>(mode.driftPerKelvin * (conditions.focalPlaneCelsius - kReferenceCelsius));
  stuck_.clear();
  for (int i = 0; i < kSensorPixels; ++i) {
    const float shift = mode.codeStep * static_cast<float>(conditions.registers.code(i) - kNeutralCode);
    // Whatever raises the level lowers the reading: an LDO trim 5 steps too high adds 20 to the
    // level and so takes 20 off the count.
    counts_[i] = kFullScale - (level + specimen.offsets[i] + drift * specimen.drifts[i] + shift);
    if (specimen.isDead(i)) stuck_.push_back(i);
  }
  // Has to follow the loop, since the intercepts start from the scene-free `counts_` that it has
  // just filled.
  prepareResponse(conditions, gain);
}

void Detector::prepareResponse(const Conditions& conditions, Gain gain) {
  const Specimen& specimen = conditions.specimen;
  const double celsius = conditions.focalPlaneCelsius;
  const int adcError = conditions.registers[Registers::kAdcGain] - specimen.trims(gain).adcGain;
  // A closed shutter gives slope 0, so `expose` then writes the plain level whatever the radiance.
  // With it open, a trim 3 steps high multiplies the response by 1.03.
  const auto response = static_cast<float>(
      shutterOpen_ ? specimen.response(gain, celsius) * (1 + kResponsePerAdcStep * adcError) : 0);
  const auto strength = static_cast<float>(housingStrength(celsius));
  const float balance = specimen.lensGlow - Blackbody::curve().radiance(static_cast<float>(celsius));
  forEachPixel(kWholeImage, [&](int x, int y) {
    const int i = y * kImageWidth + x;
    slopes_[i] = response * specimen.gains[frameIndex(x, y)];
    intercepts_[i] = counts_[frameIndex(x, y)] - slopes_[i] * (balance + strength * specimen.housing[i]);
  });
}

void Detector::expose(const Optics& optics, Area area) {
  const float* radiance = optics.radiance().data();
  forEachPixel(area, [&](int x, int y) {
    const int i = y * kImageWidth + x;
    counts_[frameIndex(x, y)] = intercepts_[i] - slopes_[i] * radiance[i];
  });
}

void Detector::readOut(const Optics& optics, std::span<std::uint16_t> frame) {
  addNoise(frame);
  // Comes after the noise, so that stuck pixels stay exact. Overloaded pixels follow, so a dead
  // one among them ends at full scale.
  for (const int index : stuck_) frame[index] = stuckValue(index);
  if (shutterOpen_) {
    for (const Pixel& pixel : optics.overloaded()) frame[frameIndex(pixel.x, pixel.y)] = kFullScale;
  }
  std::fill(frame.begin() + kSensorPixels, frame.end(), 0);
  // Has to come after the fill, which would clear it.
  frame[kFocalPlaneSample] = focalPlaneReading_;
}

void Detector::addNoise(std::span<std::uint16_t> frame) {
  // One below full scale, so that noise cannot produce the reading of an overloaded pixel.
  constexpr float kHighest = kFullScale - 1;
  constexpr float kRounding = 0.5F;
  std::array<float, kFrameWidth> columnNoise{};
  for (float& value : columnNoise) value = stripeNoise_ * random_.normal();

  const float* columns = columnNoise.data();
  const float scale = pixelNoise_;
  for (int y = 0; y < kPixelRows; ++y) {
    // The half added here makes the cast below round instead of cut: 99.7 becomes 100.2 and is
    // stored as 100.
    const float row = stripeNoise_ * random_.normal() + kRounding;
    // The last start is 32767 and the table is a frame's width longer than the starts, so a full
    // row fits behind each of them.
    const float* noise = &noise_[random_.between(0, kNoiseStarts - 1)];
    const float* counts = &counts_[y * kFrameWidth];
    std::uint16_t* samples = &frame[y * kFrameWidth];
    for (int x = 0; x < kFrameWidth; ++x) {
      float value = counts[x] + row + columns[x] + scale * noise[x];
      value = value > 0 ? value : 0;
      samples[x] = static_cast<std::uint16_t>(value < kHighest ? value : kHighest);
    }
  }
}

}  // namespace talov7::sim
