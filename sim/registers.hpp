#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "specimen.hpp"

namespace talov7::sim {

/// The sensor's register file. All of it holds what is written; only the registers named here act.
class Registers {
 public:
  static constexpr std::uint16_t kIntegration = 8;
  static constexpr std::uint16_t kAdcGain = 27;
  static constexpr std::uint16_t kLdoTrim = 33;
  static constexpr std::uint16_t kClock = 34;
  static constexpr std::uint16_t kOutput = 272;
  static constexpr std::uint16_t kUseConstantCode = 284;
  static constexpr std::uint16_t kConstantCode = 285;
  static constexpr std::uint16_t kSensorId = 342;
  static constexpr std::uint16_t kFocalPlaneReading = 512;

  static constexpr std::uint8_t kHighGainIntegration = 32;
  static constexpr std::uint8_t kLowGainIntegration = 55;
  static constexpr std::uint8_t kOutputOn = 128;

  Registers() : values_(1 << 16) { fillCodes(kNeutralCode); }

  std::uint8_t operator[](std::uint16_t address) const { return values_[address]; }

  /// A constant code that is switched on also presets the memory, so that only exceptions need be written.
  void write(std::uint16_t address, std::uint8_t value) {
    values_[address] = value;
    if (address == kConstantCode && values_[kUseConstantCode] != 0) fillCodes(value & kHighestCode);
  }

  /// Nothing until the clock runs, a gain's table is loaded and the output is on.
  std::optional<Gain> gain() const {
    if (values_[kClock] != 1 || values_[kOutput] != kOutputOn) return std::nullopt;
    if (values_[kIntegration] == kHighGainIntegration) return Gain::high;
    if (values_[kIntegration] == kLowGainIntegration) return Gain::low;
    return std::nullopt;
  }

  /// The offset code of a pixel of the frame. The memory starts with row 2 and ends with rows 0 and 1.
  int code(int index) const {
    if (values_[kUseConstantCode] != 0) return values_[kConstantCode] & kHighestCode;
    const int place = (index + kSensorPixels - 2 * kFrameWidth) % kSensorPixels;
    return values_[kCodeMemory + place / 2] >> (place % 2 * 4) & kHighestCode;
  }

 private:
  static constexpr std::uint16_t kCodeMemory = 0x8000;

  void fillCodes(int code) {
    std::fill_n(&values_[kCodeMemory], kSensorPixels / 2, static_cast<std::uint8_t>(code << 4 | code));
  }

  std::vector<std::uint8_t> values_;
};

}  // namespace talov7::sim
