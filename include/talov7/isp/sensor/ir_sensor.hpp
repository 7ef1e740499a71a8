#pragma once

// The sensor's registers and offset codes, reached through a pair of functions that the SDK client installs.
//
// A function gives 0, or -1 when the pair or a buffer is missing or an access fails; a sequence ends at its
// first failed access. All block for as long as the camera takes. Any thread, but one sequence at a time.

#include <atomic>
#include <cstddef>
#include <cstdint>

#pragma GCC visibility push(default)
namespace talov7::isp {

/// Write or read `length` registers from `address` on, in one access; 0, or -1 on failure.
using i2c_write_t = int (*)(std::uint16_t address, const std::uint8_t* data, std::uint32_t length);
using i2c_read_t = int (*)(std::uint16_t address, std::uint8_t* data, std::uint32_t length);

struct dev_handle_t {
  i2c_write_t i2c_write = nullptr;
  i2c_read_t i2c_read = nullptr;
};

/// The pair that the ISP uses.
extern dev_handle_t dev_handle;

/// The version text of this layer.
const char* ir_sensor_get_sdk_version();

/// Stores the pair in `device`. Call it before anything uses that.
int ir_sensor_i2c_access_init(dev_handle_t* device, i2c_write_t write, i2c_read_t read);

// Registers

struct register_setting_t {
  std::uint16_t address;
  std::uint8_t value;
};

/// The start-up table, and the registers in which the two gains differ.
constexpr std::uint32_t all_setting_num = 121;
constexpr std::uint32_t high_setting_num = 13;
constexpr std::uint32_t low_setting_num = 13;
extern const register_setting_t gc_zel4848_Setting[all_setting_num];
extern const register_setting_t high_gain_setting[high_setting_num];
extern const register_setting_t low_gain_setting[low_setting_num];

/// Starts the sensor with `count` entries of a table, or with `gc_zel4848_Setting` for null. It sleeps 42 ms.
int ir_sensor_set_all_configuration(const dev_handle_t* device, const register_setting_t* table,
                                    std::uint32_t count);

/// Note that the SDK's gain mode setting counts the other way round.
enum sensor_gain_t : std::uint32_t { SENSOR_LOW_GAIN, SENSOR_HIGH_GAIN };

/// Writes a gain's table; -1 for another value.
int ir_sensor_set_sensor_gain(const dev_handle_t* device, std::uint32_t gain);

/// The two trims. Here and below, a read that fails leaves `value` as it is.
int ir_sensor_set_adc_gain(const dev_handle_t* device, std::uint8_t value);
int ir_sensor_get_adc_gain(const dev_handle_t* device, std::uint8_t* value);
int ir_sensor_set_ldo_trim(const dev_handle_t* device, std::uint8_t value);
int ir_sensor_get_ldo_trim(const dev_handle_t* device, std::uint8_t* value);

/// The focal-plane reading, and the sensor's serial number.
int ir_sensor_get_sensor_vtemp(const dev_handle_t* device, std::uint16_t* value);
int ir_sensor_get_sensor_id(const dev_handle_t* device, std::uint32_t* value);

// Offset codes: four bits a pixel, which shift its level in the read-out.

/// The codes cover the top of the sensor frame. The packed array has two to a byte, the even column's in the
/// low bits; the flash has one to a byte, in longer rows.
constexpr std::size_t kOocColumns = 260;
constexpr std::size_t kOocRows = 202;
constexpr std::size_t kOocRowBytes = kOocColumns / 2;
constexpr std::size_t kOocArrayBytes = kOocRows * kOocRowBytes;
constexpr std::size_t kOocFlashRowBytes = 276;
constexpr std::size_t kOocFlashBytes = kOocRows * kOocFlashRowBytes;
constexpr std::uint8_t kHighestOocCode = 15;

/// What `ir_sensor_ooc_calibration` gives besides 0 and -1.
constexpr int kOocNotFinished = -2;
constexpr int kOocNoMemory = -3;

/// The state of the calibration, and the layout of the sensor's code memory.
struct ooc_cfg_t {
  std::uint8_t first_code = 0;
  std::uint8_t last_code = kHighestOocCode;
  std::uint8_t frame_interval = 10;  ///< The frames that a new code gets to take effect.
  std::uint8_t frame_counter = 0;
  std::int32_t current_code = -1;     ///< Whose frame is due next; `first_code` − 1 while idle.
  std::uint16_t ooc_addr_a = 0xE590;  ///< Holds the first two rows.
  std::uint32_t ooc_len_a = 260;
  std::uint16_t ooc_addr_b = 0x8000;  ///< Holds the others.
  std::uint32_t ooc_len_b = 26000;
  std::uint16_t* frame_store = nullptr;  ///< A frame for each code, while a calibration runs.
  std::uint16_t target_level = 8000;     ///< The raw level that every pixel should reach.
};

extern ooc_cfg_t Ooc_cfg;

/// Set it to end the running call of `ooc_data_write`, or else the next one, which clears it again.
extern std::atomic<std::uint32_t> stop_write_ooc_data;

/// The values of the control registers.
constexpr std::uint8_t Ooc_write_0 = 0;
constexpr std::uint8_t Ooc_write_1 = 1;

/// Gives all pixels one code; -1 for a code above 15.
int ir_ooc_set_const_value(const dev_handle_t* device, std::uint32_t code);

/// Resets `Ooc_cfg`, with this target; 0.
int ir_sensor_ooc_info_init(std::uint16_t target_level);

/// Abandons a calibration in progress and frees its frames, so that the next one starts afresh; 0.
int ooc_info_release();

/// The `size` argument of the calibration.
constexpr std::uint32_t oocFrameSize(std::uint16_t width, std::uint16_t height) {
  return std::uint32_t{height} << 16 | width;
}

/// Takes the next raw frame of a uniform scene. It tries each code on the whole sensor, and with the 161st
/// frame fills `ooc_array` with the codes that came nearest to the target and gives 0; before that it gives
/// `kOocNotFinished`. The last code stays set. A code that cannot be set abandons the calibration, with -1.
int ir_sensor_ooc_calibration(const dev_handle_t* device, const std::uint16_t* frame, std::uint32_t size,
                              std::uint8_t* ooc_array);

/// Writes bytes to consecutive registers, 32 to an access. A stop is no failure.
int ooc_data_write(const dev_handle_t* device, std::uint16_t address, const std::uint8_t* data,
                   std::uint32_t length);

/// Writes a packed array to the sensor's code memory and puts that in force.
int ir_sensor_ooc_write(const dev_handle_t* device, const std::uint8_t* ooc_array);

/// A quick, coarse form of it: presets the mean code, then writes only the bytes with a code more than 8 off.
int ir_sensor_medium_ooc_write(const dev_handle_t* device, const std::uint8_t* ooc_array);

/// Packs the `kOocFlashBytes` of the flash into the `kOocArrayBytes` of an array.
int ir_sensor_ooc_format_convert(const std::uint8_t* flash_form, std::uint8_t* ooc_array);

}  // namespace talov7::isp
#pragma GCC visibility pop
