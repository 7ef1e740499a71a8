/*
 * Recalibrates the drift tables from targets of known temperature, and owns the parameter block
 * and tables that this works on. Initialisation reads the factory tables from files and links them
 * into the block. Each processed frame then reaches second_calibration_process1, which picks the
 * single point or one stage of the double point by the block's operation and stage. Measuring
 * spreads over kSecondCalibrationFrames frames, with running sums kept in the block, so operation
 * and stage have to stay the same until an average is complete. The compute stage of a double
 * point needs both ends measured first.
 */
#include "isp/modules/second_calibration.hpp"

#include <algorithm>
#include <array>

#include "isp/core/set_up.hpp"

namespace talov7::isp {

constinit isp_module_handle_t second_calibration_handle;
constinit second_calibration_priv_handle_t second_calibration_priv_handle;
// The default tables and the NUC table come from files. Calculations only read them, so each
// calibration starts from the factory values and repeated runs do not build on one another.
std::uint16_t second_cal_default_kt_array[kDriftEntries];
std::int16_t second_cal_default_bt_array[kDriftEntries];
std::uint16_t second_cal_nuc_table[kNucTableEntries];
// Results of a calibration. No file fills them: they start as zeros and are written by the
// calculate functions.
std::uint16_t second_cal_kt_array[kDriftEntries];
std::int16_t second_cal_bt_array[kDriftEntries];

namespace {

using Params = second_calibration_priv_handle_t;

// Shared by set and get, so an id reaches the same field in both directions. The running sums, the
// averages and the measured flags have no id here.
constexpr Param kParams[] = {
    {SECOND_CAL_K_TEMP, field<&Params::K_Temp>},
    {SECOND_CAL_B_TEMP, field<&Params::B_Temp>},
    {SECOND_CAL_ADDRESS_CA, field<&Params::Address_CA>},
    {SECOND_CAL_KT_ARRAY, tablePointer<&Params::kt_array>},
    {SECOND_CAL_KT_LEN, field<&Params::kt_len>},
    {SECOND_CAL_BT_ARRAY, tablePointer<&Params::bt_array>},
    {SECOND_CAL_BT_LEN, field<&Params::bt_len>},
    {SECOND_CAL_NUC_TABLE, tablePointer<&Params::nuc_table>},
    {SECOND_CAL_NUC_TABLE_LEN, field<&Params::nuc_table_len>},
    {SECOND_CAL_OPERATION, fieldAs<std::uint8_t, &Params::operation>},
    {SECOND_CAL_MEAN_FILTER_NUM, field<&Params::second_cal_mean_filter_num>},
    {SECOND_CAL_TARGET, field<&Params::target_ctemp>},
    {SECOND_CAL_HIGH_TARGET, field<&Params::target_high_celsius>},
    {SECOND_CAL_LOW_TARGET, field<&Params::target_low_celsius>},
};

/// Where the averages of one end of a double point go.
struct End {
  const char* name;
  // These refer straight into the parameter block, which lets measure fill either end with the
  // same code.
  std::uint16_t& vtemp;
  std::uint16_t& nuc;
  bool& measured;
};

int measure(Job job, End end) {
  Params& params = job.params<Params>();
  // Returns kNotFinished until the last frame of an average, so the flag turns true only with that
  // frame. Where an average takes more than one frame, staying in the same stage afterwards starts
  // a new average and clears the flag again.
  const int result = calculate_vtemp_and_nuc_average(job.input().data(), job.size(), &params);
  // The target has been replaced already, so the previous averages no longer belong to it.
  end.measured = result == kOk;
  if (!end.measured) return result;
  end.vtemp = params.vtemp_average;
  end.nuc = params.nuc_average;
  kSecondCalibration.debug({"double_point_recal_ktbt.%s_nuc = %d", kSecondCalibrationStep}, end.name,
                           end.nuc);
  kSecondCalibration.debug({"double_point_recal_ktbt.%s_vtemp = %d", kSecondCalibrationStep}, end.name,
                           end.vtemp);
  return kOk;
}

int new_ktbt_recal_single_point(Job job) {
  Params& params = job.params<Params>();
  const int result = calculate_vtemp_and_nuc_average(job.input().data(), job.size(), &params);
  // An unfinished average also leaves here, without touching the stored point or the tables.
  if (result != kOk) return result;
  params.single_point_recal_ktbt = {params.vtemp_average, params.nuc_average};
  kSecondCalibration.debug({"single_point_recal_ktbt.nuc = %d", kSecondCalibrationStep}, params.nuc_average);
  kSecondCalibration.debug({"single_point_recal_ktbt.vtemp = %d", kSecondCalibrationStep},
                           params.vtemp_average);
  params.tables_valid = new_ktbt_recal_single_point_calculate(params) == kOk;
  return params.tables_valid ? kOk : fail({"new ktbt recal single point calculate", kSecondCalibrationStep});
}

int new_ktbt_recal_double_point(Job job) {
  Params& params = job.params<Params>();
  double_point_recal_ktbt_t& points = params.double_point_recal_ktbt;
  switch (params.stage) {
    case SECOND_CAL_LOW_POINT:
      return measure(job, {"low", points.low_vtemp, points.low_nuc, params.low_point_measured});
    case SECOND_CAL_HIGH_POINT:
      return measure(job, {"high", points.high_vtemp, points.high_nuc, params.high_point_measured});
    // Takes nothing from the current image; it works from the two stored points, and the
    // calculation refuses if either flag is false.
    case SECOND_CAL_COMPUTE:
      params.tables_valid = new_ktbt_recal_double_point_calculate(params) == kOk;
      return params.tables_valid ? kOk : kFailed;
  }
  return fail({"double point recal param is not valid", kSecondCalibrationStep});
}

void second_calibration_process1(Job job) {
  Params& params = job.params<Params>();
  // Cleared before every dispatch, so it is true only from a frame whose calculation succeeded
  // until the next frame is processed.
  params.tables_valid = false;
  kSecondCalibration.debug("second calibration signal = %d", params.operation);
  switch (params.operation) {
    case SECOND_CAL_SINGLE_POINT:
      // Only kFailed is reported; kNotFinished is the normal result while an average is still
      // being collected.
      if (new_ktbt_recal_single_point(job) == kFailed) fail("new KTBT recal single point fail");
      return;
    case SECOND_CAL_DOUBLE_POINT:
      if (new_ktbt_recal_double_point(job) == kFailed) fail("new KTBT recal double point fail");
      return;
  }
  fail("operation is not valid");
}

/// Replaces a table by its file, with zeros where that ends, and tells whether this changed it.
template <typename T, std::size_t Length>
bool reload(File file, T (&table)[Length]) {
  std::array<T, Length> fresh{};
  readTable(file, std::span(fresh));
  // The comparison has to come before the copy, which overwrites the old contents.
  const bool changed = !std::equal(fresh.begin(), fresh.end(), table);
  std::copy(fresh.begin(), fresh.end(), table);
  return changed;
}

void loadTables(Params& params) {
  // Each result has its own variable so that all three tables are read. Joined directly with ||,
  // the first changed table would keep the later ones from loading.
  const bool otherKt = reload(File::kt, second_cal_default_kt_array);
  const bool otherBt = reload(File::bt, second_cal_default_bt_array);
  const bool otherCurve = reload(File::nuc_t, second_cal_nuc_table);
  // A point that was measured in another gain, or with another camera, lies on another line.
  if (otherKt || otherBt || otherCurve) params.low_point_measured = params.high_point_measured = false;

  // Links the block to the module's own arrays, which also replaces any table pointer set earlier
  // through a parameter.
  params.kt_array = second_cal_kt_array;
  params.default_kt_array = second_cal_default_kt_array;
  params.bt_array = second_cal_bt_array;
  params.default_bt_array = second_cal_default_bt_array;
  params.nuc_table = second_cal_nuc_table;
  params.kt_len = params.bt_len = kDriftEntries;
  params.nuc_table_len = kNucTableEntries;
}

}  // namespace

int second_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                            common_handle_t* common, std::uint16_t* input, isp_callback_t callback,
                            void* callback_arg) {
  return kSecondCalibration.init(handle, {version, priv, common, input, nullptr, callback, callback_arg});
}

int second_calibration_destroy(isp_module_handle_t* handle) {
  return kSecondCalibration.destroy(handle);
}

int second_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kSecondCalibration.setParam(handle, {kParams}, id, value);
}

int second_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kSecondCalibration.getParam(handle, {kParams}, id, value);
}

int second_calibration_process(isp_module_handle_t* handle, int /*unused*/) {
  return kSecondCalibration.process(handle, second_calibration_process1);
}

int init_second_calibration_handle(std::uint16_t* input) {
  const SetUp setUp("second_calibration");
  if (input == nullptr) return SetUp::refuse("handle is null");

  Params& params = second_calibration_priv_handle;
  // Discards a half-finished average, so that frames from before this set-up cannot count towards
  // the next one. The measured flags are left to loadTables, which keeps them when the files give
  // the same tables as before.
  params.K_Temp = params.B_Temp = 0;
  params.Address_CA = params.frame_cnt = 0;
  params.vtemp_sum = params.nuc_sum = 0;
  params.tables_valid = false;
  loadTables(params);
  second_calibration_init(&second_calibration_handle, 0, &params, &common_handle, input, nullptr, nullptr);

  const Config config = Config::load();
  config.section("second_calibration", "second_calibration_v1")
      .read({{"second_cal_mean_filter_num", params.second_cal_mean_filter_num}});
  return config ? kOk : kFailed;
}

// The default tables keep their contents, because the next initialisation compares them with the
// files to decide whether the measured points still hold.
int destroy_second_calibration_handle() {
  // The tables that a calibration worked out belong to the set-up that it ran on.
  std::fill(std::begin(second_cal_kt_array), std::end(second_cal_kt_array), 0);
  std::fill(std::begin(second_cal_bt_array), std::end(second_cal_bt_array), 0);
  return second_calibration_destroy(&second_calibration_handle);
}

}  // namespace talov7::isp
