/*
 * Recalibrates a NUC table from pairs of output and setting temperatures.
 * multi_point_calc_user_defined_nuc turns one pair into a CalibrationPoint of two NUC values, and
 * multi_point_calc_new_nuc_table takes two or more such points, draws a line through them and
 * moves the table's entries along it. A table index stands for two NUC steps, so NUC values are
 * halved on the way to an index. Falling tables are mirrored first, worked on as rising ones and
 * mirrored back at the end.
 */
#include <bitset>
#include <functional>
#include <span>

#include "ir/libruzuze/library.hpp"
#include "ir/libruzuze/radiometry.hpp"

namespace talov7::ruzuze {
namespace {

/// Modes from the first on see the setting through the atmosphere; from the second on, as it is.
constexpr std::uint32_t kFirstAtmosphereMode = 4;
constexpr std::uint32_t kFirstPlainMode = 7;

/// Hot mode mirrors values at half of this.
constexpr std::uint16_t kHotModeSum = 16384;

using Curve = std::array<float, kNucTableSize>;

/// Carries a NUC value from the current drift tables over to the new ones.
int moveToNewDrift(ktbt_param drift, const multi_point_calib_array& current, const DriftTables& next,
                   std::uint16_t& nuc) {
  std::uint16_t raw = 0;
  if (reverse_ktbt_correct(&drift, current.kt_array, current.bt_array, 0, drift.focal_plane, nuc, &raw) !=
      kOk) {
    return kInvalid;
  }
  // The forward step reads its tables from drift, so they are exchanged here; drift is a copy, and
  // the caller's stays as it was.
  drift.kt_array = next.kt_array;
  drift.bt_array = next.bt_array;
  return ktbt_correct_process(&drift, raw, &nuc);
}

/// Replaces an object's temperature by what the camera measures of it.
int seeThroughAtmosphere(const env_correct_param& scene, const std::uint16_t* correctTable, float& temp) {
  std::uint16_t tau = 0;
  if (read_tau_with_target_temp_and_dist(correctTable, &tau, temp, scene.dist) != kOk) return kInvalid;
  return reverse_temp_correct(tau, &temp, scene.ems, scene.ta, temp);
}

/// Whether the points make a line that can be inverted: two or more, in range, and none level with another.
bool areUsable(std::span<const CalibrationPoint> points) {
  std::bitset<kHotModeSum + 1> outputs, settings;
  for (const auto [output, setting] : points) {
    // Equal settings would divide by zero in outputIndexes, and equal outputs would give a level
    // piece that LinearInterp cannot invert. The value 16384 itself is allowed, hence the extra
    // bit.
    if (output > kHotModeSum || setting > kHotModeSum || outputs[output] || settings[setting]) return false;
    outputs[output] = settings[setting] = true;
  }
  return points.size() >= 2;
}

// Doing it twice restores the values: 5000 becomes 11384 and then 5000 again.
void invert(std::span<std::uint16_t> values) {
  for (std::uint16_t& value : values) value = kHotModeSum - value;
}

// Swaps one member and leaves the other in place, so the points are paired anew by rank: outputs
// 5000 and 4000 with settings 3000 and 6000 end as 4000 with 3000 and 5000 with 6000.
void sortMember(std::span<CalibrationPoint> points, std::uint16_t CalibrationPoint::*member) {
  for (std::size_t next = 1; next < points.size(); ++next) {
    for (std::size_t i = next; i > 0 && points[i - 1].*member > points[i].*member; --i) {
      std::swap(points[i - 1].*member, points[i].*member);
    }
  }
}

/// For each table index, where it moves: the line through the sorted points, going on beyond both ends.
Curve outputIndexes(const char* function, std::span<const CalibrationPoint> points) {
  Curve outputs;
  std::size_t index = 0;
  for (std::size_t j = 0; j + 1 < points.size(); ++j) {
    const CalibrationPoint from = points[j];
    const CalibrationPoint to = points[j + 1];
    const float slope = static_cast<float>(to.output_nuc - from.output_nuc) /
                        static_cast<float>(to.setting_nuc - from.setting_nuc);
    // Halved because the line is wanted in indexes. Settings 4000 and 8000 with outputs 4200 and
    // 8600 give slope 1.1 and offset (4200 - 4400) / 2 = -100, so index 2000 moves to 2100.
    const float offset = (from.output_nuc - slope * from.setting_nuc) / 2;
    RUZUZE_DEBUG_IN(function, "k=%f,b=%f", slope, offset);
    const std::size_t end = j + 2 == points.size() ? outputs.size() : to.setting_nuc / 2;
    for (; index < end; ++index) outputs[index] = slope * static_cast<float>(index) + offset;
  }
  return outputs;
}

/// The first point of the segment that serves for `x`.
std::int64_t segmentOf(std::span<const float> xs, float x) {
  // Needs rising xs with at least two entries. The result is held to last - 1 because the caller
  // also reads the entry after it: with four entries, an x above them all gives 2.
  const std::int64_t last = std::ssize(xs) - 1;
  std::int64_t middle = 0;
  for (std::int64_t low = 0, high = last; low <= high;) {
    middle = (low + high) / 2;
    if (xs[middle] > x) {
      high = middle - 1;
    } else if (xs[middle] < x) {
      low = middle + 1;
    } else {
      break;
    }
  }
  return std::clamp<std::int64_t>(xs[middle] > x ? middle - 1 : middle, 0, last - 1);
}

}  // namespace

// Writes as it goes: a failure can leave output_nuc set and setting_nuc not, and modes 4 to 6
// replace the caller's setting_temp.
int multi_point_calc_user_defined_nuc(const MultiPointParam* param, std::uint32_t mode,
                                      const multi_point_calib_array* tables, const DriftTables* new_tables,
                                      TempPair* temps, CalibrationPoint* point) {
  if (!param || !tables || !new_tables || !temps || !point) return RUZUZE_FAIL("input param is invalid");
  if (!tables->kt_array || !tables->bt_array || !tables->nuc_table || !tables->correct_table ||
      !new_tables->kt_array || !new_tables->bt_array) {
    return RUZUZE_FAIL("multi_point_calib_array is invalid");
  }

  if (reverse_calc_NUC_with_nuc_t(tables->nuc_table, &point->output_nuc, temps->output_temp) != kOk) {
    return RUZUZE_FAIL("reverse calc output_temp nuc failed");
  }
  if (moveToNewDrift(param->drift, *tables, *new_tables, point->output_nuc) != kOk) return kInvalid;

  if (mode >= kFirstAtmosphereMode && mode < kFirstPlainMode &&
      seeThroughAtmosphere(param->env, tables->correct_table, temps->setting_temp) != kOk) {
    return RUZUZE_FAIL("read_tau_with_target_temp_and_dist failed");
  }
  if (reverse_calc_NUC_with_nuc_t(tables->nuc_table, &point->setting_nuc, temps->setting_temp) != kOk) {
    return RUZUZE_FAIL("reverse calc setting_temp nuc failed");
  }
  // The setting is finished here for modes from 4 on. Lower modes take it as the object's value
  // and work back to the sensor's.
  if (mode >= kFirstAtmosphereMode) return kOk;

  EnvFactor factor;
  if (calc_env_factor_with_dist_and_env_temp(&param->env, tables->correct_table, tables->nuc_table,
                                             &factor) != kOk) {
    return RUZUZE_FAIL("calc_env_factor_with_dist_and_env_temp failed");
  }
  return reverse_calc_NUC_without_env_correct(&factor, point->setting_nuc, &point->setting_nuc);
}

// The new table is written last, from a local result, so the call still works when new_nuc_table
// is the same array as nuc_table.
int multi_point_calc_new_nuc_table(std::uint16_t* nuc_table, CalibrationPoint* points, std::uint32_t count,
                                   std::uint16_t* new_nuc_table) {
  if (nuc_table == nullptr || points == nullptr || new_nuc_table == nullptr || !areUsable({points, count})) {
    return RUZUZE_FAIL("input param is invalid");
  }
  const std::span table(nuc_table, kNucTableSize);
  const std::span pairs(points, count);
  const bool hotMode = hotmode_calc(nuc_table) == 1;
  if (hotMode) {
    invert(table);
    for (CalibrationPoint& point : pairs) {
      invert({&point.output_nuc, 1});
      invert({&point.setting_nuc, 1});
    }
  }
  // Taken after mirroring, to match the scale of the results, which are held to this range because
  // the line runs on past the table's ends.
  const std::uint16_t lowest = *std::min_element(table.begin(), table.end());
  const std::uint16_t highest = *std::max_element(table.begin(), table.end());
  RUZUZE_DEBUG("max value=%d,min value=%d", highest, lowest);

  // Sorting both members makes the positions rise, as the search in LinearInterp needs.
  sort_multi_point_nuc(points, static_cast<std::int32_t>(count));
  for (const auto [output, setting] : pairs) RUZUZE_ERROR("setting_nuc=%d,output_nuc=%d", setting, output);

  const Curve positions = outputIndexes(__func__, pairs);
  Curve temperatures;
  std::copy(table.begin(), table.end(), temperatures.begin());
  // The moved positions serve as x, so entry i of the new table takes the old value that moved to
  // i. If index 2000 moves to 2100, new entry 2100 holds old entry 2000.
  const InterpTable moved{positions.data(), temperatures.data(), kNucTableSize};
  std::array<std::uint16_t, kNucTableSize> result;
  for (std::size_t i = 0; i < result.size(); ++i) {
    float temperature = 0;
    if (LinearInterp(&moved, &temperature, static_cast<float>(i)) != kOk) return kInvalid;
    result[i] = std::clamp(truncated<std::uint16_t>(temperature), lowest, highest);
  }
  if (hotMode) invert(result);
  std::copy(result.begin(), result.end(), new_nuc_table);
  return kOk;
}

void sort_multi_point_nuc(CalibrationPoint* points, std::int32_t count) {
  if (points == nullptr || count < 2) return;
  const std::span pairs(points, static_cast<std::size_t>(count));
  sortMember(pairs, &CalibrationPoint::output_nuc);
  sortMember(pairs, &CalibrationPoint::setting_nuc);
}

int LinearInterp(const InterpTable* table, float* y, float x) {
  if (table == nullptr || y == nullptr) return RUZUZE_FAIL("input param is invalid");
  const auto [xs, ys, size] = *table;
  if (xs == nullptr || ys == nullptr) return RUZUZE_FAIL("arr_x or arr_y is invalid");
  if (size < 2) return RUZUZE_FAIL("size is invalid");
  const std::int64_t s = segmentOf({xs, size}, x);
  // Equal neighbours would divide by zero. Beyond the ends the line goes on: points (10, 100) and
  // (20, 200) give 250 at 25.
  if (xs[s + 1] == xs[s]) return RUZUZE_FAIL("arr_x or arr_y is invalid");
  *y = ys[s] + (x - xs[s]) * (ys[s + 1] - ys[s]) / (xs[s + 1] - xs[s]);
  return kOk;
}

int hotmode_calc(const std::uint16_t* nuc_table) {
  if (nuc_table == nullptr) return RUZUZE_FAIL("input param is invalid");
  const std::span table(nuc_table, kNucTableSize);
  // The first two unequal neighbours decide: 5, 5, 4 falls and gives 1, while a level table gives
  // 0.
  const auto change = std::adjacent_find(table.begin(), table.end(), std::not_equal_to());
  return change != table.end() && change[1] < change[0] ? 1 : 0;
}

int hotmode_reverse(const void* context, std::uint32_t count, std::uint16_t* values) {
  if (context == nullptr || values == nullptr) return RUZUZE_FAIL("input param is invalid");
  invert({values, count});
  return kOk;
}

}  // namespace talov7::ruzuze
