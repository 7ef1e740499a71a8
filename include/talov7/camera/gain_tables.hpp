#pragma once

#include <array>
#include <cstdint>

#pragma GCC visibility push(default)
namespace talov7 {

/// A value for one sensor register.
struct SensorRegisterSetting {
  std::uint16_t address = 0;
  std::uint8_t value = 0;

  bool operator==(const SensorRegisterSetting&) const = default;
};

/// What the bring-up writes for each gain, in this order. Some registers are written twice.
extern const std::array<SensorRegisterSetting, 122> kw_high_gc_v7_Setting;
extern const std::array<SensorRegisterSetting, 122> kw_low_gc_v7_Setting;

/// Short tables of each gain for hosts; the SDK does not use them.
extern const std::array<SensorRegisterSetting, 13> kw_high_gain_setting;
extern const std::array<SensorRegisterSetting, 13> kw_low_gain_setting;

}  // namespace talov7
#pragma GCC visibility pop
