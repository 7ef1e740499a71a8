/*
 * Turns raw sensor frames into temperatures with the factory tables, as a reference for the
 * sensor's tests. Thermography loads the tables for one gain, brings the sensor up and keeps one
 * frame of the closed shutter; each later reading is the difference from that frame, scaled,
 * corrected for the focal plane and looked up. The shutter frame ages with the sensor, so
 * measureShutter() has to run again after a drift. statisticsOf() condenses an area into mean and
 * deviation.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "talov7/sim/sensor.hpp"

namespace talov7::sim {

// x and y count from the corner of the picture, not of the frame, and must lie inside it.
inline int sampleAt(const Data& frame, int x, int y) {
  return frame.samples()[(kImageWindow.y + y) * kFrameWidth + kImageWindow.x + x];
}

struct Statistics {
  double mean = 0;
  double deviation = 0;
};

/// Of `value(x, y)` over an area; NaN values are left out.
template <typename Value>
Statistics statisticsOf(Area area, Value value) {
  // If no value is left, 0 / 0 makes both results NaN, and a test's comparison with them fails.
  double count = 0;
  double sum = 0;
  double squares = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const double v = value(x, y);
      if (std::isnan(v)) continue;
      ++count;
      sum += v;
      squares += v * v;
    }
  }
  // Rounding can push the variance of a flat area just below zero, hence the max() before the
  // root. For 1 and 3 it is 10 / 2 - 16 / 4 = 1.
  return {sum / count, std::sqrt(std::max(squares / count - sum * sum / (count * count), 0.0))};
}

inline constexpr Area kPicture{0, 0, kImageWidth, kImageHeight};

/// What a reader of the factory tables does with a frame, in the ISP's integers but without its filters.
class Thermography {
 public:
  /// Brings the sensor up and measures its shutter.
  Thermography(Sensor& sensor, Gain gain) : sensor_(sensor), shutterLevel_(gain == Gain::high ? 4884 : 3384) {
    // table() uses the enumerator as index, so the tables must be loaded in the order of the enum,
    // from 0.
    for (int table = 0; table <= static_cast<int>(Table::cover); ++table) {
      tables_.push_back(sensor.factoryTable(static_cast<Table>(table), gain));
    }
    sensor.bringUp(gain);
    measureShutter();
  }

  // Uses up one frame of the sensor and leaves the shutter open, whatever its state before.
  void measureShutter() {
    sensor_.setShutterOpen(false);
    shutter_ = sensor_.capture();
    sensor_.setShutterOpen(true);
  }

  /// The K/B-corrected image.
  int corrected(const Data& frame, int x, int y) const {
    // Shutter minus frame, because counts fall with heat: a warmer scene gives a positive signal.
    const int signal = sampleAt(shutter_, x, y) - sampleAt(frame, x, y);
    // The gain has 15 fractional bits: at high gain a signal of 100 with 32768 gives 100 + 4884 =
    // 4984.
    return std::clamp((signal * entry(Table::k, y * kImageWidth + x) >> 15) + shutterLevel_, 0, 16383);
  }

  /// NaN where the dead-pixel map says so.
  double celsius(const Data& frame, int x, int y) const {
    const int i = y * kImageWidth + x;
    // One bit for each pixel, lowest first: pixel 10 is bit 2 of byte 1.
    if ((table(Table::deadPixels).bytes()[i / 8] >> (i % 8) & 1) == 0) return NAN;
    const int uncovered = std::clamp(corrected(frame, x, y) - signedEntry(Table::cover, i), 0, 16383);
    // A line through the frame's own temperature sample, its slope in 1/16384; adding 8192 rounds
    // to the nearest.
    const int focalPlane =
        signedEntry(Table::temperatureParameters, 1) +
        ((signedEntry(Table::temperatureParameters, 0) * frame.samples()[52524] + 8192) >> 14);
    // Becomes the index into both drift tables, so it must lie within their length.
    const int drift = focalPlane - entry(Table::temperatureParameters, 2) - 1;
    const int value =
        signedEntry(Table::bt, drift) + (((16383 - uncovered) * entry(Table::kt, drift) + 8192) >> 14);
    // Halved because the table has 8192 entries for 14-bit values; its entries are sixteenths of a
    // kelvin.
    return entry(Table::nucT, std::clamp(value, 0, 16383) / 2) / 16.0 - 273.15;
  }

  /// Of an area in the sensor's next frame.
  Statistics measure(Area area = kPicture) const {
    // Takes a new frame each time, so the sensor moves on with every call.
    const Data frame = sensor_.capture();
    return statisticsOf(area, [&](int x, int y) { return celsius(frame, x, y); });
  }

 private:
  const Data& table(Table which) const { return tables_[static_cast<std::size_t>(which)]; }
  int entry(Table which, int index) const { return table(which).samples()[index]; }
  // Reads the same 16 bits as a signed number: 65535 becomes -1.
  int signedEntry(Table which, int index) const { return static_cast<std::int16_t>(entry(which, index)); }

  // Only a reference: the sensor must outlive this object, and changes made to it show in the next
  // reading.
  Sensor& sensor_;
  int shutterLevel_;
  std::vector<Data> tables_;
  Data shutter_;
};

}  // namespace talov7::sim
