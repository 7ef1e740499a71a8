#pragma once

// libruzuze's temperature correction: the radiometric equation, transmittance and emissivity tables, the
// camera's NUC curve and its recalibration. Unless it says otherwise, a function gives 0, or -1 for a null
// pointer, a zero divisor or an argument out of range.
//
// Float temperatures are in °C unless they are named kelvin, distances in metres, humidities from 0 to 1.
// A transmittance (tau) is Q14: 16384 is 1. A NUC value is the 14-bit corrected sensor signal.

#include <array>
#include <cstddef>
#include <cstdint>

#include "talov7/ir/ruzuze.hpp"

#pragma GCC visibility push(default)
namespace talov7::ruzuze {

// Grids

/// Target temperatures (kelvin) and distances of a correct table of generation 1.
extern const std::array<double, 56> target_temp_table;
extern std::array<double, 64> dist_table;

/// The same for generation 2.
extern const std::array<double, 42> new_target_temp_table;
extern std::array<double, 88> new_dist_table;

/// The same for generation 3.
extern const std::array<double, 45> target_temp_table_v3;
extern const std::array<double, 88> dist_table_v3;

/// The ambient temperatures of a humidity tau table: -5 to 55 °C, and 55 °C once more.
extern const std::array<double, 14> temp_table;

/// Corrected emissivities, a row for each target temperature (kelvin) and a column for each emissivity.
extern const std::array<double, 86> target_temp_list_of_ems_table;
extern const std::array<double, 20> org_ems_list_of_ems_table;
extern const std::array<double, std::size_t{86} * 20> ems_correct_table;

/// Distance number `x`, counted from 1, of `dist_table` or `new_dist_table`; 0 when there is none.
float distance_calculate(std::uint16_t x);
float new_distance_calculate(std::uint16_t x);

/// Refills the grid from its rule. No look-up may run meanwhile.
int generate_distance_table();
int generate_new_distance_table();

// The radiometric equation

/// The object temperature behind a measured one, by the fourth-power law; -273.15 when the surroundings
/// alone explain the radiation. Needs an emissivity of 0.001 or more and a tau above 0.
int temp_correct(std::uint32_t tau, float* object_temp, float ems, float ambient_temp, float measured_temp);

/// The inverse of `temp_correct`: what the camera measures of an object.
int reverse_temp_correct(std::uint32_t tau, float* measured_temp, float ems, float ambient_temp,
                         float object_temp);

/// The water-vapour pressure in pascals by the Magnus formula, held within 800 to 3000.
int calculate_vapor_pressure(float* pressure, float humidity, float ambient_temp);

/// How strongly water vapour bears on the transmittance for a target of this temperature.
int calculate_coef(float* coef, float kelvin);

/// Adjusts a transmittance that was tabulated at 1425 Pa to another vapour pressure.
int recalc_tau(std::uint32_t tau, std::uint32_t pressure, std::uint16_t* new_tau, float distance, float coef);

// Correct tables: transmittances by target temperature and distance. When bytes 4 to 7 are all 0xFF, a
// 256-byte header comes first, and its second word selects the generation: 1 up to 63, 2 up to 256, else 3.

/// The scene as the user describes it.
struct env_correct_param {
  float dist = 0;  ///< To the target.
  float ems = 0;   ///< The target's emissivity, 0 to 1.
  float hum = 0;
  float ta = 0;  ///< Ambient temperature.
  float tu = 0;  ///< Reflected temperature.
};

/// Corrects a measured temperature for emissivity, distance and humidity. The table must hold its
/// generation's whole grid; `table_len` and `param->tu` are not used.
int enhance_distance_temp_correct(const env_correct_param* param, const std::uint16_t* correct_table,
                                  std::uint32_t table_len, float org_temp, float* new_temp);

/// Interpolates the transmittance. It extrapolates below the grid and keeps the last row or column above it.
int read_compatible_tau_with_target_temp_and_dist(const std::uint16_t* correct_table, std::uint16_t* tau,
                                                  float target_temp, float distance);

/// The emissivity to use: from `ems_correct_table` for generation 3 and 0.80 to 0.99, else `org_ems`.
int read_compatible_ems_with_target_temp_and_org_ems(const std::uint16_t* correct_table, float* ems,
                                                     float target_temp, float org_ems);

/// The entry of an ascending list at or below the value, within 0.001; 0 for a value below the list.
int get_compatible_target_temp_read_index(const double* list, std::uint32_t count, std::uint16_t* index,
                                          float value);
int get_compatible_dist_read_index(const double* list, std::uint32_t count, std::uint16_t* index,
                                   float value);

/// The nearest row and column of `ems_correct_table`; a tie goes to the higher value.
int get_compatible_target_temp_read_index_of_ems_table(std::uint16_t* index, float kelvin);
int get_compatible_ems_read_index_of_ems_table(std::uint16_t* index, float ems);

// Making and reading transmittance tables

/// Entries of a humidity tau table (4 humidity bins x `temp_table` x `dist_table`), and of a correct table
/// of generation 1.
inline constexpr std::size_t kTauTableSize = 3584;

/// The trimmed mean of the 5 x 5 samples around a pixel of the frame.
int get_NUC_value(const std::uint16_t* frame, Resolution resolution, PixelPoint position,
                  std::uint16_t* result);

/// The transmittance (a - b) / (c - d) of two NUC differences, at most 16384.
int calculate_tau(std::uint32_t a, std::int32_t b, std::uint32_t c, std::int32_t d);

/// The grid point within 0.001 of the value. Between grid points: column 63, row 12 and row 55.
int get_dist_write_index(std::uint16_t* index, float distance);
int get_temp_write_index(std::uint16_t* index, float ambient_temp);
int get_target_temp_write_index(std::uint16_t* index, float kelvin);

/// The grid point at or below the value. Distances must lie from 0.25 to below 50; exactly 55 °C is row 13.
int get_dist_read_index(std::uint16_t* index, float distance);
int get_temp_read_index(std::uint16_t* index, float ambient_temp);
int get_target_temp_read_index(std::uint16_t* index, float kelvin);

/// The humidity bin: 0 below 0.3, 1 below 0.5, 2 below 0.7, else 3.
int get_hum_index(std::uint16_t* index, float humidity);

/// Stores one entry of a humidity tau table, or interpolates between its entries.
int write_tau(std::uint16_t* table, std::uint16_t tau, float humidity, float ambient_temp, float distance);
int read_tau(const std::uint16_t* table, std::uint16_t* tau, float humidity, float ambient_temp,
             float distance);

/// The same for a correct table of generation 1. Only the reader skips a header.
int write_tau_with_target_temp_and_dist(std::uint16_t* table, std::uint32_t tau, float target_temp,
                                        float distance);
int read_tau_with_target_temp_and_dist(const std::uint16_t* table, std::uint16_t* tau, float target_temp,
                                       float distance);

/// Reads or overwrites one little-endian word of an existing table file; `kFileFailure` when that fails.
int tau_data_read(const char* path, std::uint32_t index, std::uint16_t* tau);
int tau_data_write(const char* path, std::uint32_t index, std::int32_t tau);

// The NUC curve

/// Entries of a NUC-T table: temperatures in 1/16 K, entry k for the NUC value 2k.
inline constexpr std::size_t kNucTableSize = 8192;

/// The camera's curve NUC(T) = c0 + (c1 T + c2 T²) / 2^20, with T in kelvin.
struct nuc_factor {
  std::int32_t c0 = 0;
  std::int32_t c1 = 0;
  std::int32_t c2 = 0;
};

/// The curve's value in single precision, truncated.
int calculate_nuc_with_nuc_factor(const nuc_factor* factor, std::uint16_t* nuc, float temp);

/// The curve's value in double precision, rounded; 16383 when it is out of range on either side.
int reverse_calc_NUC_with_env_correct(const nuc_factor* factor, std::uint16_t* nuc, double kelvin);

/// Tabulates the curve's inverse from 253 to 423 K (high gain) or from 273 to 823 K (low gain).
int generate_high_gain_nuc_t(const nuc_factor* factor, std::uint16_t* nuc_table);
int generate_low_gain_nuc_t(const nuc_factor* factor, std::uint16_t* nuc_table);

/// The table's temperature for a NUC value, in 1/16 K; the last entry for values above 16383.
int remap_temp(const std::uint16_t* nuc_table, std::uint32_t nuc, std::uint16_t* temp);

/// The NUC value at which the table reaches a temperature, or the end of its range. Between two entries it is
/// the nearer one, and on a tie the later, whether the table rises or falls. On -1 for no such place, `*nuc`
/// is 0.
int reverse_calc_NUC_with_nuc_t(const std::uint16_t* nuc_table, std::uint16_t* nuc, float temp);

/// 1 when the table descends ("hot mode"), else 0; -1 without a table.
int hotmode_calc(const std::uint16_t* nuc_table);

/// Replaces each value by 16384 less itself. `context` is not used but must not be null.
int hotmode_reverse(const void* context, std::uint32_t count, std::uint16_t* values);

// The environment factor

/// The scene in fixed point: Q7 and kelvin, or Q14 and 1/16 K for the functions with "new" in their name.
struct EnvParam {
  std::uint32_t ems = 0;
  std::uint32_t tau = 0;
  std::uint32_t ta = 0;  ///< Atmosphere temperature.
  std::uint32_t tu = 0;  ///< Reflected temperature.
};

/// Object NUC = (KE x sensor NUC >> 14) - BE.
struct EnvFactor {
  std::uint32_t KE = 0;
  std::uint32_t BE = 0;
};

/// Selects the temperatures that a scene may have: 230 to 873 K, or 230 to 430 K. Other values allow all.
inline constexpr int kLowGain = 0;
inline constexpr int kHighGain = 1;

/// The factor of a scene, through the NUC curve. In the Q7 form a clear view has a KE of 16383.
int calculate_KE_and_BE(const EnvParam* scene, const nuc_factor* factor, int gain_mode, EnvFactor* result);
int calculate_new_KE_and_BE(const EnvParam* scene, const nuc_factor* factor, int gain_mode,
                            EnvFactor* result);

/// The factor of a scene, through a NUC-T table.
int calculate_org_KE_and_BE_with_nuc_t(const EnvParam* scene, const std::uint16_t* nuc_table, int gain_mode,
                                       EnvFactor* result);
int calculate_new_KE_and_BE_with_nuc_t(const EnvParam* scene, const std::uint16_t* nuc_table, int gain_mode,
                                       EnvFactor* result);

/// The same with the transmittance read from a humidity tau table.
int calc_env_factor_with_dist_and_env_temp(const env_correct_param* scene, const std::uint16_t* tau_table,
                                           const std::uint16_t* nuc_table, EnvFactor* result);

/// Applies the factor, or undoes it. A result that is out of range on either side becomes 16383.
int recalc_NUC_with_env_correct(const EnvFactor* factor, std::uint32_t sensor_nuc, std::uint16_t* object_nuc);
int reverse_calc_NUC_without_env_correct(const EnvFactor* factor, std::uint32_t object_nuc,
                                         std::uint16_t* sensor_nuc);

// Recalibration of a linear sensor

/// The line K x + B, whose result is Q10.
struct LinearMap {
  std::int32_t K = 0;
  std::int32_t B = 0;
};

/// The second stage that makes `calibrated` give the target values at one input, or at two.
int single_point_recalibrate_KB(const LinearMap* calibrated, std::int32_t input, LinearMap* result,
                                double target);
int double_point_recalibrate_KB(const LinearMap* calibrated, const std::int32_t inputs[2],
                                const double targets[2], LinearMap* result);

/// The value of an input after both stages.
int env_temp_calculate(const LinearMap* calibrated, const LinearMap* recalibration, std::uint32_t input,
                       double* result);

// Drift

/// Entries of the kt (Q14 gain) and bt (offset) tables.
inline constexpr std::size_t kDriftTableSize = 1201;

/// Two indexes into a table.
struct AddressPair {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
};

/// How a drift table is indexed: slope, offset and base index.
struct kt_info {
  std::int16_t k0 = 0;
  std::int16_t k1 = 0;
  std::int16_t k2 = 0;  ///< Read as unsigned.
};

/// Where a table with flat ends first and last changes; a member without a change is left unwritten. The
/// table must reach to `limit`, which ends the forward search, and to `search->end`.
int find_start_and_end_addr(const std::uint16_t* table, const AddressPair* search, std::uint32_t limit,
                            AddressPair* result);

/// The line through the values of the two plateaus.
int calculate_Kn_and_Bn(const kt_info* info, const AddressPair* addresses, const std::uint32_t values[2],
                        LinearMap* result);

/// The drift tables and the focal-plane reading r that selects their entry b + a r / 16384 - c - 1.
struct ktbt_param {
  std::int16_t a = 0;
  std::int16_t b = 0;
  std::uint16_t c = 0;
  const std::uint16_t* kt_array = nullptr;
  const std::int16_t* bt_array = nullptr;
  std::uint16_t focal_plane = 0;
};

/// Compensates the drift of one NUC value, within 0 to 16383.
int ktbt_correct_process(const ktbt_param* param, std::uint32_t nuc, std::uint16_t* result);

/// Undoes it with the given tables and reading; of `param` only a, b and c are read. A result that is out of
/// range on either side becomes 16383.
int reverse_ktbt_correct(const ktbt_param* param, const std::uint16_t* kt_array, const std::int16_t* bt_array,
                         std::uint32_t unused, std::uint32_t focal_plane, std::uint32_t nuc,
                         std::uint16_t* result);

// Multi-point calibration

/// The scene of a calibration point, and the drift at its time; the drift's own tables are not read.
struct MultiPointParam {
  env_correct_param env;
  ktbt_param drift;
};

/// The tables that the camera uses now.
struct multi_point_calib_array {
  const std::uint16_t* kt_array = nullptr;
  const std::int16_t* bt_array = nullptr;
  const std::uint16_t* nuc_table = nullptr;
  const std::uint16_t* correct_table = nullptr;  ///< A humidity tau table in modes 0 to 3.
};

/// The drift tables that it will use.
struct DriftTables {
  const std::uint16_t* kt_array = nullptr;
  const std::int16_t* bt_array = nullptr;
};

/// What the camera shows and what it should show.
struct TempPair {
  float output_temp = 0;
  float setting_temp = 0;
};

/// The same as NUC values.
struct CalibrationPoint {
  std::uint16_t output_nuc = 0;
  std::uint16_t setting_nuc = 0;
};

/// Turns a pair of temperatures into a calibration point. The scene bears on the setting through the
/// environment factor in modes 0 to 3, through the radiometric equation in modes 4 to 6 (which rewrite
/// `temps->setting_temp`), and not at all from mode 7 on. A failure may leave the point partly written.
int multi_point_calc_user_defined_nuc(const MultiPointParam* param, std::uint32_t mode,
                                      const multi_point_calib_array* tables, const DriftTables* new_tables,
                                      TempPair* temps, CalibrationPoint* point);

/// Bends a NUC-T table so that each output NUC reads the temperature of its setting NUC. Needs two or more
/// points up to 16384, no two with the same output or setting. Sorts the points. In hot mode they
/// count from the table's far end (16384 less each value), and they and `nuc_table` are left inverted.
int multi_point_calc_new_nuc_table(std::uint16_t* nuc_table, CalibrationPoint* points, std::uint32_t count,
                                   std::uint16_t* new_nuc_table);

/// Sorts the outputs and, on their own, the settings: pairs are not kept together.
void sort_multi_point_nuc(CalibrationPoint* points, std::int32_t count);

/// Two or more points with ascending x.
struct InterpTable {
  const float* arr_x = nullptr;
  const float* arr_y = nullptr;
  std::uint32_t size = 0;
};

/// Interpolates between the points; outside them the end segments go on.
int LinearInterp(const InterpTable* table, float* y, float x);

}  // namespace talov7::ruzuze
#pragma GCC visibility pop
