#pragma once

// Second calibration: new drift tables from one or two black bodies of known temperature in the middle of the
// image. Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/image_helpers.hpp"
#include "talov7/isp/core/records.hpp"
#include "talov7/isp/modules/ktbt.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The frames that one point averages.
constexpr int kSecondCalibrationFrames = 15;

/// What an average gives until it has all its frames.
constexpr int kNotFinished = -3;

enum second_cal_operation_t : std::uint32_t {
  SECOND_CAL_SINGLE_POINT,  ///< New offsets for the factory's gains.
  SECOND_CAL_DOUBLE_POINT,  ///< New gains and offsets.
};

/// The stages of a double point, in their order.
enum second_cal_stage_t : std::uint32_t {
  SECOND_CAL_LOW_POINT,
  SECOND_CAL_HIGH_POINT,
  SECOND_CAL_COMPUTE,  ///< One step, which needs no frame.
};

/// The averages of a point: the focal-plane reading, and the signal before the drift compensation.
struct single_point_recal_ktbt_t {
  std::uint16_t vtemp = 0;
  std::uint16_t nuc = 0;
};

struct double_point_recal_ktbt_t {
  std::uint16_t high_vtemp = 0;
  std::uint16_t low_vtemp = 0;
  std::uint16_t high_nuc = 0;
  std::uint16_t low_nuc = 0;
};

struct second_calibration_priv_handle_t {
  std::int16_t K_Temp = 0;  ///< These three as in the drift compensation.
  std::int16_t B_Temp = 0;
  std::uint16_t Address_CA = 0;

  // The new tables and the factory's. The lengths are only reported.
  std::uint16_t* kt_array = nullptr;
  const std::uint16_t* default_kt_array = nullptr;
  std::uint16_t kt_len = 0;
  std::int16_t* bt_array = nullptr;
  const std::int16_t* default_bt_array = nullptr;
  std::uint16_t bt_len = 0;
  const std::uint16_t* nuc_table = nullptr;
  std::uint16_t nuc_table_len = 0;

  std::uint16_t vtemp = 0;  ///< Of the frame in hand: the caller writes it.
  std::uint16_t frame_cnt = 0;
  std::uint64_t vtemp_sum = 0;
  std::uint64_t nuc_sum = 0;
  std::uint16_t vtemp_average = 0;
  std::uint16_t nuc_average = 0;

  float target_high_celsius = 0;
  float target_low_celsius = 0;
  float target_ctemp = 0;                       ///< Of the single point, °C.
  std::uint8_t second_cal_mean_filter_num = 0;  ///< The side of the window that is averaged.
  second_cal_operation_t operation = SECOND_CAL_SINGLE_POINT;
  single_point_recal_ktbt_t single_point_recal_ktbt;
  double_point_recal_ktbt_t double_point_recal_ktbt;
  second_cal_stage_t stage = SECOND_CAL_LOW_POINT;  ///< The caller writes it.

  /// Whether the averages of a double point are complete. They outlast a set-up with the same tables, as when
  /// the stream restarts between the points, but not one for another gain or camera.
  bool low_point_measured = false;
  bool high_point_measured = false;

  /// Whether the last step computed new tables: the bt table for a single point, both for a double point.
  bool tables_valid = false;
};

/// The parameter ids. A table is passed as itself and fetched as a pointer.
enum second_cal_param_t : std::uint32_t {
  SECOND_CAL_K_TEMP = 0,  ///< 16 bits, like the next two and the lengths.
  SECOND_CAL_B_TEMP = 1,
  SECOND_CAL_ADDRESS_CA = 2,
  SECOND_CAL_KT_ARRAY = 4,
  SECOND_CAL_KT_LEN = 5,
  SECOND_CAL_BT_ARRAY = 6,
  SECOND_CAL_BT_LEN = 7,
  SECOND_CAL_NUC_TABLE = 8,
  SECOND_CAL_NUC_TABLE_LEN = 9,
  SECOND_CAL_OPERATION = 10,  ///< One byte, like the next.
  SECOND_CAL_MEAN_FILTER_NUM = 11,
  SECOND_CAL_TARGET = 12,  ///< A float, like the next two.
  SECOND_CAL_HIGH_TARGET = 13,
  SECOND_CAL_LOW_TARGET = 14,
};

extern isp_module_handle_t second_calibration_handle;
extern second_calibration_priv_handle_t second_calibration_priv_handle;

/// The factory's tables, from which every calibration starts, and the new ones.
extern std::uint16_t second_cal_default_kt_array[kDriftEntries];
extern std::int16_t second_cal_default_bt_array[kDriftEntries];
extern std::uint16_t second_cal_nuc_table[kNucTableEntries];
extern std::uint16_t second_cal_kt_array[kDriftEntries];
extern std::int16_t second_cal_bt_array[kDriftEntries];

/// Installs the module in `handle`. Only version 0 exists, and the callback is never called.
int second_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                            common_handle_t* common, std::uint16_t* input, isp_callback_t callback,
                            void* callback_arg);
int second_calibration_destroy(isp_module_handle_t* handle);

int second_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int second_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// One step of the block's operation and stage. Points that allow no calibration give error lines and 0, and
/// leave the new tables alone: see `tables_valid`.
int second_calibration_process(isp_module_handle_t* handle, int unused);

/// Sets `second_calibration_handle` up from the kt, bt and NUC-T files and from "second_calibration" /
/// "second_calibration_v1" of the configuration file. Without the last it gives -1, but the handle works.
int init_second_calibration_handle(std::uint16_t* input);
int destroy_second_calibration_handle();

// The inner steps. They touch only their arguments.

/// A signal as a straight line over °C.
struct sitf_and_offset_t {
  double sitf = 0;
  double b_offset = 0;
};

/// Adds the block's `vtemp` and the middle of a frame to the averages; `kNotFinished` until the last frame.
int calculate_vtemp_and_nuc_average(const std::uint16_t* input, ImageSize size,
                                    second_calibration_priv_handle_t* params);

/// The entry of the drift tables for a focal-plane reading.
int calculate_KTBT_index_according_vtemp(std::uint16_t vtemp, const second_calibration_priv_handle_t* params,
                                         std::uint16_t* index);

/// The drift compensation of one value with entry `index`, rounded down, and its inverse (0 for a gain of 0).
int calc_nuc_with_KTBT(const std::int16_t* bt, const std::uint16_t* kt, std::uint16_t value,
                       std::uint16_t* result, std::uint16_t index);
int reverse_calc_nuc_with_KTBT(const std::int16_t* bt, const std::uint16_t* kt, std::uint16_t value,
                               std::uint16_t* result, std::uint16_t index);

/// The line through two values at different temperatures.
int calculate_sitf_and_offset(std::uint16_t low_nuc, std::uint16_t high_nuc, sitf_and_offset_t* line,
                              float low_celsius, float high_celsius);

}  // namespace talov7::isp
#pragma GCC visibility pop
