/*
 * Drives the infrared sensor's registers through two I2C functions that the caller supplies.
 * `ir_sensor_i2c_access_init` stores them in a `dev_handle_t`, and the other functions that take a
 * device work through it, so it has to come first. Writing goes through `writeRegister` and
 * `writeRegisters`, reading through `readNumber`. The full configuration is a timed sequence,
 * while gain, trim and the readings are single steps.
 */
#include "talov7/isp/sensor/ir_sensor.hpp"

#include <chrono>

#include "isp/sensor/registers.hpp"
#include "talov7/platform/clock.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {

constinit dev_handle_t dev_handle;

// The order matters, and some registers are written twice.
const register_setting_t gc_zel4848_Setting[] = {
    {0, 47},    {1, 1},    {2, 127},  {3, 20},    {4, 0},    {5, 0},    {6, 5},    {7, 3},    {8, 32},
    {9, 7},     {10, 8},   {11, 7},   {12, 32},   {13, 21},  {14, 28},  {15, 25},  {16, 25},  {17, 50},
    {18, 0},    {19, 36},  {20, 1},   {21, 0},    {22, 1},   {23, 0},   {24, 3},   {25, 2},   {26, 19},
    {27, 33},   {28, 1},   {29, 7},   {30, 4},    {31, 1},   {32, 1},   {33, 69},  {34, 1},   {35, 175},
    {36, 20},   {37, 4},   {38, 4},   {39, 3},    {40, 3},   {41, 3},   {42, 0},   {43, 0},   {44, 1},
    {45, 0},    {46, 1},   {47, 3},   {48, 0},    {49, 0},   {50, 8},   {370, 3},  {371, 3},  {53, 0},
    {52, 0},    {88, 15},  {51, 0},   {89, 39},   {90, 6},   {54, 184}, {55, 11},  {56, 202}, {57, 8},
    {58, 156},  {59, 139}, {60, 115}, {61, 95},   {62, 10},  {63, 64},  {64, 196}, {65, 255}, {66, 4},
    {67, 4},    {68, 7},   {69, 6},   {70, 5},    {71, 3},   {72, 0},   {73, 7},   {74, 6},   {75, 5},
    {76, 3},    {77, 0},   {79, 3},   {80, 3},    {81, 3},   {82, 3},   {84, 3},   {85, 3},   {86, 3},
    {87, 3},    {91, 1},   {92, 0},   {305, 33},  {277, 1},  {278, 0},  {316, 1},  {317, 0},  {308, 206},
    {309, 0},   {281, 0},  {282, 0},  {320, 0},   {321, 0},  {273, 94}, {274, 2},  {306, 94}, {307, 2},
    {0, 47},    {1, 1},    {312, 75}, {313, 0},   {328, 94}, {329, 2},  {286, 4},  {287, 1},  {290, 204},
    {326, 205}, {286, 4},  {287, 1},  {290, 204},
};

// These are the values that the full table above also writes, so configuring with that table
// leaves the sensor in high gain.
const register_setting_t high_gain_setting[] = {
    {2, 127},  {3, 20},  {6, 5},   {7, 3},  {8, 32}, {10, 8}, {12, 32},
    {54, 184}, {55, 11}, {89, 39}, {90, 6}, {66, 4}, {67, 4},
};

// Lists the same registers as `high_gain_setting`, so switching either way overwrites everything
// that the other table set. A register added to one table belongs in the other too.
const register_setting_t low_gain_setting[] = {
    {2, 40},  {3, 107}, {6, 7},   {7, 0},  {8, 55}, {10, 0}, {12, 55},
    {54, 78}, {55, 12}, {89, 42}, {90, 8}, {66, 8}, {67, 8},
};

namespace {

// Written in this order, with the clock itself last.
constexpr register_setting_t kStopClock[] = {
    {reg::kClockSetting2, 24}, {reg::kClockSetting1, 175}, {reg::kClock, 0}};
constexpr std::chrono::milliseconds kClockPause{2};
constexpr std::chrono::milliseconds kSettlingTime{40};
constexpr std::uint8_t kOutputOn = 128;

/// A number in consecutive registers, low byte first.
template <typename T>
int readNumber(const dev_handle_t* device, std::uint16_t address, T* value) {
  if (device == nullptr || device->i2c_read == nullptr || value == nullptr) return kFailed;
  std::uint8_t bytes[sizeof(T)] = {};
  // The bytes are read into a local array, so a failed transfer leaves `*value` as it was.
  if (device->i2c_read(address, bytes, sizeof(T)) != kOk) return kFailed;
  *value = 0;
  // Each byte is widened to `T` before the shift, so that high bytes are not lost. The bytes 0x34
  // and 0x12 give 0x1234.
  for (std::size_t i = 0; i < sizeof(T); ++i) *value |= static_cast<T>(T{bytes[i]} << 8 * i);
  return kOk;
}

}  // namespace

const char* ir_sensor_get_sdk_version() {
  return "0.3.0";
}

// All three pointers are checked before the handle is written, so a refused call keeps the
// functions it had.
int ir_sensor_i2c_access_init(dev_handle_t* device, i2c_write_t write, i2c_read_t read) {
  if (device == nullptr || write == nullptr || read == nullptr) return kFailed;
  *device = {write, read};
  return kOk;
}

// Stops the clock, waits, starts it again, writes the table, lets the sensor settle and turns the
// output on last. The first failure ends the sequence, and registers already written keep their
// new values.
int ir_sensor_set_all_configuration(const dev_handle_t* device, const register_setting_t* table,
                                    std::uint32_t count) {
  // Without a table the built-in one is used and `count` is ignored. With a table, `count` must
  // match its entries.
  std::span<const register_setting_t> settings = gc_zel4848_Setting;
  if (table != nullptr) settings = {table, count};

  if (writeRegisters(device, kStopClock) != kOk) return kFailed;
  Clock::sleep(kClockPause);
  // The table is sent only if the clock has been started, as the second write is skipped when the
  // first fails.
  if (writeRegister(device, reg::kClock, 1) != kOk || writeRegisters(device, settings) != kOk) return kFailed;
  Clock::sleep(kSettlingTime);
  if (writeRegister(device, reg::kOutput, kOutputOn) != kOk) return kFailed;
  console::log("write all sensor register success");
  return kOk;
}

// A gain other than these two is refused before any register is written.
int ir_sensor_set_sensor_gain(const dev_handle_t* device, std::uint32_t gain) {
  if (gain == SENSOR_HIGH_GAIN) return writeRegisters(device, high_gain_setting);
  if (gain == SENSOR_LOW_GAIN) return writeRegisters(device, low_gain_setting);
  return kFailed;
}

int ir_sensor_set_adc_gain(const dev_handle_t* device, std::uint8_t value) {
  return writeRegister(device, reg::kAdcGain, value);
}

int ir_sensor_get_adc_gain(const dev_handle_t* device, std::uint8_t* value) {
  return readNumber(device, reg::kAdcGain, value);
}

int ir_sensor_set_ldo_trim(const dev_handle_t* device, std::uint8_t value) {
  return writeRegister(device, reg::kLdoTrim, value);
}

int ir_sensor_get_ldo_trim(const dev_handle_t* device, std::uint8_t* value) {
  return readNumber(device, reg::kLdoTrim, value);
}

// The type of `value` sets how many registers are read: two here, four for the sensor id, and one
// for the ADC gain and the LDO trim.
int ir_sensor_get_sensor_vtemp(const dev_handle_t* device, std::uint16_t* value) {
  return readNumber(device, reg::kFocalPlaneReading, value);
}

int ir_sensor_get_sensor_id(const dev_handle_t* device, std::uint32_t* value) {
  return readNumber(device, reg::kSensorId, value);
}

}  // namespace talov7::isp
