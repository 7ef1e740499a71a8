/*
 * Names register addresses as 16-bit constants and sends 8-bit values to them through the device's
 * own `i2c_write`. Single writes go through the table version, so both share the `canWrite` check,
 * and a null device or a missing callback gives `kFailed` instead of a call through null.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "talov7/isp/core/records.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"

namespace talov7::isp {

/// The addresses of the sensor's registers.
namespace reg {
constexpr std::uint16_t kAdcGain = 27;
constexpr std::uint16_t kLdoTrim = 33;
constexpr std::uint16_t kClock = 34;
constexpr std::uint16_t kClockSetting1 = 35;
constexpr std::uint16_t kClockSetting2 = 36;
constexpr std::uint16_t kCodeMemoryClosed = 257;
constexpr std::uint16_t kOutput = 272;
constexpr std::uint16_t kUseConstantCode = 284;
constexpr std::uint16_t kConstantCode = 285;
constexpr std::uint16_t kSensorId = 342;
constexpr std::uint16_t kFocalPlaneReading = 512;
}  // namespace reg

inline bool canWrite(const dev_handle_t* device) {
  return device != nullptr && device->i2c_write != nullptr;
}

/// One access for each entry, up to the first that fails.
inline int writeRegisters(const dev_handle_t* device, std::span<const register_setting_t> settings) {
  const auto write = [device](const register_setting_t& setting) {
    return device->i2c_write(setting.address, &setting.value, 1) == kOk;
  };
  // An empty table succeeds on a writable device. If the second of three writes fails, the third
  // is not sent, and the first is not undone.
  return canWrite(device) && std::all_of(settings.begin(), settings.end(), write) ? kOk : kFailed;
}

inline int writeRegister(const dev_handle_t* device, std::uint16_t address, std::uint8_t value) {
  const register_setting_t setting[] = {{address, value}};
  return writeRegisters(device, setting);
}

}  // namespace talov7::isp
