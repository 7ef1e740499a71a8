// Writes the bundle's tables into the folder named on the command line: the gamma curve and, for each
// gain, the calibration of a nominal camera and the transmittance of the air.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "factory.hpp"
#include "radiometry.hpp"

namespace {

using namespace talov7::sim;
using Words = std::vector<std::uint16_t>;

constexpr double kOneQ14 = 1 << 14;

/// A gentle lift of the shadows.
Words gammaCurve() {
  constexpr double kGamma = 1.4;
  Words curve(kFullScale + 1);
  for (int value = 0; value <= kFullScale; ++value) {
    curve[value] = std::lround(kFullScale * std::pow(static_cast<double>(value) / kFullScale, 1 / kGamma));
  }
  return curve;
}

/// The distances of the transmittance tables, in metres, up to `farthest`.
std::vector<double> distanceGrid(double farthest) {
  struct Stretch {
    int stepCentimetres;
    int endCentimetres;
  };
  constexpr Stretch kStretches[] = {{5, 120},      {10, 200},     {20, 400},      {50, 800},
                                    {100, 1400},   {200, 3000},   {500, 5000},    {1000, 10000},
                                    {2000, 30000}, {5000, 50000}, {10000, 100000}};
  int centimetres = 25;
  std::vector<double> metres{centimetres / 100.0};
  for (const Stretch& stretch : kStretches) {
    while (centimetres < stretch.endCentimetres && metres.back() < farthest) {
      centimetres += stretch.stepCentimetres;
      metres.push_back(centimetres / 100.0);
    }
  }
  return metres;
}

/// The pressure of the water vapour in the air, in pascals (Magnus).
double vapourPressure(double celsius, double humidity) {
  return 611.2 * std::exp(17.67 * celsius / (celsius + 243.5)) * humidity;
}

/// The vapour pressure for which the second correction takes its table to hold.
constexpr double kStandardVapourPressure = 1425;

/// The share of a target's radiance that crosses the air, in Q14. Air absorbs most at the edges of the
/// band, and its lines saturate, so the loss grows with the root of the path. Cameras are calibrated at
/// 0.25 m: only what is lost beyond that counts.
std::uint16_t transmittance(double metres, double targetKelvin, double pascals) {
  constexpr double kCalibrationMetres = 0.25;
  constexpr double kClearestMicrometres = 10.5;
  const double path = std::sqrt(metres) - std::sqrt(kCalibrationMetres);
  const double absorption = 0.002 + 0.005 * std::sqrt(pascals / kStandardVapourPressure);
  const auto emitted = [&](double micrometres) { return spectralRadiance(micrometres, targetKelvin); };
  const auto arriving = [&](double micrometres) {
    const double offCentre = (micrometres - kClearestMicrometres) / 2.5;
    return emitted(micrometres) * std::exp(-absorption * (1 + offCentre * offCentre) * path);
  };
  return std::lround(kOneQ14 * integrateOverBand(arriving) / integrateOverBand(emitted));
}

/// 4 humidities × 14 air temperatures (−5 to 55 °C, the last twice) × 64 distances.
Words humidityTable() {
  constexpr double kTargetKelvin = 300;
  Words table;
  for (const double humidity : {0.2, 0.4, 0.6, 0.8}) {
    for (int row = 0; row < 14; ++row) {
      const double pascals = vapourPressure(std::min(5 * row - 5, 55), humidity);
      for (const double metres : distanceGrid(50))
        table.push_back(transmittance(metres, kTargetKelvin, pascals));
    }
  }
  return table;
}

/// A header that announces the second generation, then 42 target temperatures × 88 distances.
Words secondCorrectionTable() {
  constexpr std::uint16_t kVersion = 64;
  constexpr std::uint16_t kMarker = 0xFFFF;
  constexpr std::size_t kHeaderWords = 128;
  constexpr std::size_t kFileWords = 3840;
  Words table{0, kVersion, kMarker, kMarker};
  table.resize(kHeaderWords);
  for (int row = 0; row < 42; ++row) {
    for (const double metres : distanceGrid(1000)) {
      table.push_back(transmittance(metres, 248.15 + 25 * row, kStandardVapourPressure));
    }
  }
  table.resize(kFileWords);
  return table;
}

bool write(const std::filesystem::path& path, const Bytes& bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return file.good();
}

bool writeGain(const std::filesystem::path& folder, Gain gain, const char* secondCorrectionName) {
  const Specimen nominal;
  for (const TablePlace& place : kTablePlaces) {
    if (!write(folder / place.fileName, calibrate(nominal, place.table, gain))) return false;
  }
  return write(folder / "tau.bin", littleEndian(humidityTable())) &&
         write(folder / secondCorrectionName, littleEndian(secondCorrectionTable()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const bool written = write(folder / "gamma.bin", littleEndian(gammaCurve())) &&
                       writeGain(folder / "high", Gain::high, "V7-3.2mm-H-V16.bin") &&
                       writeGain(folder / "low", Gain::low, "V7-3.2mm-L-V16.bin");
  return written ? 0 : 1;
}
