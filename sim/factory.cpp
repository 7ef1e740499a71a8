// After a shutter calibration and the K and cover tables, every pixel hands the drift compensation
//
//   x = x₀ − response(T) · (scene − shutter(T))
//
// where x₀ is fixed per gain. kt and bt turn that into what it would be with the focal plane at 25 °C, and
// NUC-T is that line read backwards through Planck's law.

#include "factory.hpp"

#include <algorithm>
#include <cmath>

#include "radiometry.hpp"

namespace talov7::sim {
namespace {

using Words = std::vector<std::uint16_t>;

constexpr double kOneQ14 = 1 << 14;
constexpr double kOneQ15 = 1 << 15;

/// The drift tables have an entry per tenth of a kelvin, from just above this many.
constexpr int kDriftTableOrigin = 2300;
constexpr int kDriftEntries = 1201;

constexpr int kNucEntries = 8192;
constexpr float kNucCelsius = 25;
constexpr float kColdestCelsius = -80;

/// x₀: the level to which the ISP's K/B correction brings the shutter, inverted once more.
constexpr double shutterValue(Gain gain) {
  return kFullScale - (gain == Gain::high ? 4884 : 3384);
}

/// Negative values wrap into their two's complement.
std::uint16_t word(double value) {
  return static_cast<std::uint16_t>(std::lround(value));
}

template <typename Entry>
Bytes wordTable(int count, Entry entry) {
  Words words(count);
  for (int i = 0; i < count; ++i) words[i] = word(entry(i));
  return littleEndian(words);
}

float driftEntryCelsius(int index) {
  return static_cast<float>(kDriftTableOrigin + 1 + index - Thermometer::kTenthsAtZeroCelsius) / 10;
}

double kt(const Specimen& specimen, Gain gain, int index) {
  return std::round(kOneQ14 * specimen.response(gain, kNucCelsius) /
                    specimen.response(gain, driftEntryCelsius(index)));
}

double bt(const Specimen& specimen, Gain gain, int index) {
  const Blackbody& curve = Blackbody::curve();
  const double warmer = curve.radiance(driftEntryCelsius(index)) - curve.radiance(kNucCelsius);
  const double wanted = shutterValue(gain) - specimen.response(gain, kNucCelsius) * warmer;
  return wanted - shutterValue(gain) * kt(specimen, gain, index) / kOneQ14;
}

/// In 1/16 K. An entry serves two values, so it is exact halfway between them.
double nucT(const Specimen& specimen, Gain gain, int index) {
  const Blackbody& curve = Blackbody::curve();
  const double counts = shutterValue(gain) - (2 * index + 0.5);
  const double radiance = curve.radiance(kNucCelsius) + counts / specimen.response(gain, kNucCelsius);
  return 16 * (curve.celsius(std::max<double>(radiance, curve.radiance(kColdestCelsius))) + kZeroCelsius);
}

Bytes temperatureParameters(const Specimen& specimen) {
  const std::array<std::uint16_t, 24> words{word(Thermometer::kSlopeQ14),
                                            word(specimen.thermometer.intercept), kDriftTableOrigin};
  return littleEndian(words);
}

int frameIndexOf(int imageIndex) {
  return frameIndex(imageIndex % kImageWidth, imageIndex / kImageWidth);
}

double k(const Specimen& specimen, int imageIndex) {
  const int index = frameIndexOf(imageIndex);
  return specimen.isDead(index) ? 0 : kOneQ15 / specimen.gains[index];
}

Bytes goodPixelBitmap(const Specimen& specimen) {
  Bytes bitmap(kImagePixels / 8);
  for (int i = 0; i < kImagePixels; ++i) {
    if (!specimen.isDead(frameIndexOf(i))) bitmap[i / 8] |= 1U << (i % 8);
  }
  return bitmap;
}

Bytes trimRecord(const Trims& trims) {
  Bytes record(256);
  record[28] = static_cast<std::uint8_t>((trims.adcGain & 1) << 7);
  record[29] = static_cast<std::uint8_t>(trims.adcGain >> 1);
  record[31] = static_cast<std::uint8_t>(trims.ldo);
  return record;
}

/// The codes that bring each pixel nearest to the readout's level.
Bytes packedOffsetCodes(const Specimen& specimen, Gain gain) {
  Bytes codes(kSensorPixels / 2);
  for (int i = 0; i < kSensorPixels; ++i) {
    const long steps = std::lround(specimen.offsets[i] / readout(gain).codeStep);
    codes[i / 2] |= std::clamp<long>(kNeutralCode - steps, 0, kHighestCode) << (i % 2 * 4);
  }
  return codes;
}

/// The flash has a byte for each code, in rows that are longer than the sensor's.
Bytes unpackOffsetCodes(std::span<const std::uint8_t> packed) {
  constexpr int kRowLength = 276;
  Bytes rows(kPixelRows * kRowLength);
  for (int i = 0; i < kSensorPixels; ++i) {
    rows[i / kFrameWidth * kRowLength + i % kFrameWidth] = packed[i / 2] >> (i % 2 * 4) & kHighestCode;
  }
  return rows;
}

}  // namespace

Bytes littleEndian(std::span<const std::uint16_t> words) {
  Bytes bytes(2 * words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(words[i]);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  return bytes;
}

Bytes calibrate(const Specimen& specimen, Table table, Gain gain) {
  switch (table) {
    case Table::kt:
      return wordTable(kDriftEntries, [&](int i) { return kt(specimen, gain, i); });
    case Table::bt:
      return wordTable(kDriftEntries, [&](int i) { return bt(specimen, gain, i); });
    case Table::nucT:
      return wordTable(kNucEntries, [&](int i) { return nucT(specimen, gain, i); });
    case Table::temperatureParameters:
      return temperatureParameters(specimen);
    case Table::k:
      return wordTable(kImagePixels, [&](int i) { return k(specimen, i); });
    case Table::deadPixels:
      return goodPixelBitmap(specimen);
    case Table::cover: {
      const double response = specimen.response(gain, kReferenceCelsius);
      return wordTable(kImagePixels, [&](int i) { return response * specimen.housing[i]; });
    }
    case Table::trims:
      return trimRecord(specimen.trims(gain));
    case Table::offsetCodes:
      return packedOffsetCodes(specimen, gain);
  }
  return {};
}

Bytes flashForm(const TablePlace& place, std::span<const std::uint8_t> file) {
  if (place.table == Table::offsetCodes) return unpackOffsetCodes(file);
  Bytes bytes(file.begin(), file.end());
  if (place.bigEndianInFlash) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  return bytes;
}

}  // namespace talov7::sim
