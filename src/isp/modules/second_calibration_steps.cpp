// The arithmetic of the second calibration.
//
// A target's temperature is carried back through the NUC-T table and the factory's drift tables to the signal
// that it should have given. "c" (Kc, Bc) takes the measured signal there, before the drift compensation; "d"
// (Kd, Bd) deals with what rounding leaves after it. Both are then folded into the tables.

#include "isp/modules/radiometry.hpp"
#include "isp/modules/second_calibration.hpp"

namespace talov7::isp {
namespace {

using Params = second_calibration_priv_handle_t;
using Line = sitf_and_offset_t;
constexpr const Module& kModule = kSecondCalibration;

/// The entry of the tables that debug lines show.
constexpr std::size_t kShownEntry = 100;

/// A value for each end of a double point.
struct Pair {
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};

/// y = gain × x + offset.
struct Correction {
  double gain;
  double offset;

  double operator()(double value) const { return gain * value + offset; }
};

/// What turns the line `from` into the line `to`.
Correction between(Line from, Line to) {
  // Eliminates the temperature from both lines. Example: from 40t + 1000 to 50t + 500 gives gain
  // 1.25 and offset 500 - 1250 = -750; at t = 20 the first line gives 1800, and 1.25 × 1800 - 750
  // = 1500 is what the second gives. The slope of `from` must not be zero.
  const double gain = to.sitf / from.sitf;
  return {gain, to.b_offset - gain * from.b_offset};
}

int checkEntry(const std::int16_t* bt, const std::uint16_t* kt, const std::uint16_t* result,
               std::uint16_t index, Where where = Where()) {
  // These tests come before the debug lines, which already read both tables at the index.
  if (bt == nullptr || kt == nullptr || result == nullptr) return fail({"data is NULL", where});
  if (index >= kDriftEntries) return fail({"index is invalid", where});
  kModule.debug({"bt = %d", where}, bt[index]);
  kModule.debug({"kt = %d", where}, kt[index]);
  return kOk;
}

/// The signal that the factory's tables take to `nuc`. False when there is none.
bool undoDrift(const Params& params, std::uint16_t nuc, std::uint16_t index, std::uint16_t& signal) {
  const std::int16_t* bt = params.default_bt_array;
  const std::uint16_t* kt = params.default_kt_array;
  // The order matters: the call checks the pointers and the index before kt and bt are read here.
  // The last two tests are needed because the call also returns kOk for a zero gain, and for a
  // value below the offset, which would need a negative signal.
  return reverse_calc_nuc_with_KTBT(bt, kt, nuc, &signal, index) == kOk && kt[index] != 0 && nuc >= bt[index];
}

bool applyDrift(const Params& params, std::uint16_t signal, std::uint16_t index, std::uint16_t& nuc) {
  // Fails only on a null pointer or an index out of range; a result outside the range is clamped
  // instead.
  return calc_nuc_with_KTBT(params.default_bt_array, params.default_kt_array, signal, &nuc, index) == kOk;
}

/// The line through a pair of values at the two targets.
int fitLine(const Params& params, Pair values, Line& line, Where where = Where()) {
  // Equal targets are refused inside this call, since no slope can be worked out from them.
  const int result = calculate_sitf_and_offset(values.low, values.high, &line, params.target_low_celsius,
                                               params.target_high_celsius);
  return result == kOk ? kOk : fail({"calculate_sitf_and_offset failed", where});
}

void showLine(const char* name, Line line, Where where = Where()) {
  kModule.debug({"%s.sitf = %lf", where}, name, line.sitf);
  kModule.debug({"%s.b_offset = %lf", where}, name, line.b_offset);
}

/// Where the two targets should lie.
struct Targets {
  Pair index;   ///< Into the drift tables, at the time of each measurement.
  Line after;   ///< After the drift compensation.
  Line before;  ///< Before it.
};

int calculate_target_sitf_and_offset_before_KTBT(const Params& params, Targets& targets) {
  kModule.debug("target_high_celsius = %f", params.target_high_celsius);
  kModule.debug("target_low_celsius = %f", params.target_low_celsius);
  Pair nuc;
  if (reverse_calc_nuc_with_nuc_t(params.nuc_table, &nuc.low, params.target_low_celsius) != kOk ||
      reverse_calc_nuc_with_nuc_t(params.nuc_table, &nuc.high, params.target_high_celsius) != kOk) {
    return fail("reverse_calc_nuc_with_nuc_t failed");
  }
  kModule.debug("target_low_nuc_before_NUC_T = %d", nuc.low);
  kModule.debug("target_high_nuc_before_NUC_T = %d", nuc.high);
  // This line is fitted to the values straight from the NUC-T table, so it describes the signal
  // after drift compensation. The values are then carried back for the second line.
  if (fitLine(params, nuc, targets.after) != kOk) return kFailed;
  showLine("target_sitf_and_offset_after_KTBT", targets.after);

  Pair& index = targets.index;
  // Each end gets its own index, because the focal plane may have had another temperature when the
  // other end was measured. The returned status can be ignored: both pointers are valid, and null
  // is the only thing the function refuses.
  calculate_KTBT_index_according_vtemp(params.double_point_recal_ktbt.low_vtemp, &params, &index.low);
  calculate_KTBT_index_according_vtemp(params.double_point_recal_ktbt.high_vtemp, &params, &index.high);
  kModule.debug("low_ktbt_index = %d", index.low);
  kModule.debug("high_ktbt_index = %d", index.high);

  Pair signal;
  if (!undoDrift(params, nuc.low, index.low, signal.low) ||
      !undoDrift(params, nuc.high, index.high, signal.high)) {
    return fail("reverse_calc_nuc_with_KTBT failed");
  }
  kModule.debug("target_low_nuc_before_KTBT = %d", signal.low);
  kModule.debug("target_high_nuc_before_KTBT = %d", signal.high);
  if (fitLine(params, signal, targets.before) != kOk) return kFailed;
  showLine("target_sitf_and_offset_before_KTBT", targets.before);
  return kOk;
}

int calculate_actual_sitf_and_offset_before_KTBT(const Params& params, Pair measured, Line& line) {
  // The flags decide, not the stored numbers, which may remain from an earlier target. The tables
  // have not been written at this stage, so a refusal leaves them unchanged.
  if (!params.low_point_measured || !params.high_point_measured) return fail("a point has not been measured");
  kModule.debug("actual_low_nuc_before_KTBT = %d", measured.low);
  kModule.debug("actual_high_nuc_before_KTBT = %d", measured.high);
  // Equal measurements give a slope of zero, and `between` later divides by that slope.
  if (measured.low == measured.high) return fail("both points measure the same");
  if (fitLine(params, measured, line) != kOk) return kFailed;
  showLine("actual_sitf_and_offset_before_KTBT", line);
  return kOk;
}

int calculate_corrected_sitf_and_offset_after_KTBT(const Params& params, Pair measured, Pair index,
                                                   Correction c, Line& line) {
  // Repeats on the measured values what integer processing does to them: the fraction is cut off
  // and the result is kept within the Y14 range. The line fitted below therefore includes the
  // effect of both.
  const Pair signal = {clampY14(truncateTo<int>(c(measured.low))),
                       clampY14(truncateTo<int>(c(measured.high)))};
  kModule.debug("corrected_low_nuc_before_KTBT = %d", signal.low);
  kModule.debug("corrected_high_nuc_before_KTBT = %d", signal.high);
  Pair nuc;
  if (!applyDrift(params, signal.low, index.low, nuc.low) ||
      !applyDrift(params, signal.high, index.high, nuc.high)) {
    return fail("calc_nuc_with_KTBT failed");
  }
  kModule.debug("corrected_low_nuc_after_KTBT = %d", nuc.low);
  kModule.debug("corrected_high_nuc_after_KTBT = %d", nuc.high);
  if (fitLine(params, nuc, line) != kOk) return kFailed;
  kModule.debug("corrected_sitf_and_offset_after_KTBT.sitf = %lf", line.sitf);
  kModule.debug("corrected_after_KTBT.b_offset=%lf", line.b_offset);
  return kOk;
}

/// Makes the new tables take x to d(the factory's compensation of c(x)).
int foldIntoTables(const Params& params, Correction c, Correction d, Pair index) {
  // The new gain of an entry is the factory gain times both correction gains. It stays a double
  // here so that its range can be tested before it is narrowed.
  const auto gainAt = [&](std::size_t k) { return d.gain * (c.gain * params.default_kt_array[k]); };
  // Swapped targets give a negative gain, and one target measured twice an enormous one. Cut to the table's
  // range, neither would pass through the points.
  for (const std::size_t k : {index.low, index.high}) {
    // Tests only the entries that the two points used, and tests both before the first write, so a
    // refusal leaves the tables as they were.
    if (!ir::within(gainAt(k), 1, UINT16_MAX))
      return fail({"the points do not fit their targets", kSecondCalibrationStep});
  }
  // Expands d(bt + kt × (Kc × x + Bc) / kQ14One): the factor of x goes into kt and the rest into
  // bt. Example with kt 16384, bt 100, Kc 1.25, Bc -750, Kd 1 and Bd 0: the new gain is 20480 and
  // the new offset 100 - 750 = -650. A signal of 1800 then gives 2250 - 650 = 1600, just as 1500 +
  // 100 does by the two steps.
  for (std::size_t k = 0; k < kDriftEntries; ++k) {
    const double shift = d.gain * (c.offset * params.default_kt_array[k]) / kQ14One;
    params.kt_array[k] = truncateTo<std::uint16_t>(gainAt(k));
    params.bt_array[k] = truncateTo<std::int16_t>(d.offset + (params.default_bt_array[k] * d.gain + shift));
  }
  kModule.debug({"default_kt_array[100] = %d", kSecondCalibrationStep}, params.default_kt_array[kShownEntry]);
  kModule.debug({"default_bt_array[100] = %d", kSecondCalibrationStep}, params.default_bt_array[kShownEntry]);
  kModule.debug({"kt_array[100] = %d", kSecondCalibrationStep}, params.kt_array[kShownEntry]);
  kModule.debug({"bt_array[100] = %d", kSecondCalibrationStep}, params.bt_array[kShownEntry]);
  return kOk;
}

}  // namespace

// Adds one frame to the running average and returns kNotFinished until kSecondCalibrationFrames
// frames are in. Only then are the two averages written, so callers must not read them after any
// result but kOk.
int calculate_vtemp_and_nuc_average(const std::uint16_t* input, ImageSize size,
                                    second_calibration_priv_handle_t* params) {
  if (params == nullptr) return fail("data is NULL");
  const ImagePoint centre = {static_cast<std::uint16_t>(size.width / 2),
                             static_cast<std::uint16_t>(size.height / 2)};
  std::uint16_t mean = 0;
  // Runs before anything is added, so a frame that fails here is not counted and the average goes
  // on with the next one.
  if (calculate_square_average(input, size, centre, params->second_cal_mean_filter_num, &mean) != kOk) {
    return fail("calculate_square_average fail");
  }
  // The temperature reading and the image mean are added together, so both averages cover the same
  // frames. The reading must already be in the block when the frame is processed.
  params->vtemp_sum += params->vtemp;
  params->nuc_sum += mean;
  if (++params->frame_cnt != kSecondCalibrationFrames) return kNotFinished;

  params->vtemp_average = params->vtemp_sum / kSecondCalibrationFrames;
  params->nuc_average = params->nuc_sum / kSecondCalibrationFrames;
  // The count is compared for equality above, so it has to restart at zero for the next average to
  // finish.
  params->vtemp_sum = params->nuc_sum = params->frame_cnt = 0;
  return kOk;
}

int calculate_KTBT_index_according_vtemp(std::uint16_t vtemp, const second_calibration_priv_handle_t* params,
                                         std::uint16_t* index) {
  if (params == nullptr || index == nullptr) return fail("data is NULL");
  // Turns the raw reading into a focal plane temperature with K_Temp and B_Temp; driftIndex then
  // makes the table position from that and Address_CA. These parameters must be set before a
  // calculation, or the wrong entry is used.
  const int focalPlane = focalPlaneTemperature(params->K_Temp, params->B_Temp, vtemp);
  kModule.debug("B_Temp = %d", params->B_Temp);
  kModule.debug("Address_CA = %d", params->Address_CA);
  kModule.debug("K_Temp = %d", params->K_Temp);
  kModule.debug("T_FPA = %d", focalPlane);
  *index = driftIndex(focalPlane, params->Address_CA);
  return kOk;
}

// Applies one drift entry: offset plus value times a Q14 gain, where 16384 stands for 1.0.
// Example: value 8000, gain 24576 (1.5) and offset -200 give 12000 - 200 = 11800. The product is
// taken in 64 bits because two 16-bit factors can exceed a signed 32-bit integer. The shift drops
// the fraction.
int calc_nuc_with_KTBT(const std::int16_t* bt, const std::uint16_t* kt, std::uint16_t value,
                       std::uint16_t* result, std::uint16_t index) {
  if (checkEntry(bt, kt, result, index) != kOk) return kFailed;
  *result = clampY14(bt[index] + ((std::int64_t{value} * kt[index]) >> kQ14Bits));
  return kOk;
}

// Inverse of calc_nuc_with_KTBT: 11800 with offset -200 and gain 24576 gives 12000 × 16384 / 24576
// = 8000. The division drops its fraction, so going back and forth can lose a count. A zero gain
// gives 0 and kOk instead of a division by zero; undoDrift is what treats that case as a failure.
int reverse_calc_nuc_with_KTBT(const std::int16_t* bt, const std::uint16_t* kt, std::uint16_t value,
                               std::uint16_t* result, std::uint16_t index) {
  if (checkEntry(bt, kt, result, index) != kOk) return kFailed;
  *result = kt[index] == 0 ? 0 : (value - bt[index]) * kQ14One / kt[index];
  return kOk;
}

int calculate_sitf_and_offset(std::uint16_t low_nuc, std::uint16_t high_nuc, sitf_and_offset_t* line,
                              float low_celsius, float high_celsius) {
  // Equal temperatures would make the run below zero and the slope a division by zero. Swapped
  // ones pass, and both rise and run then change sign together if the values are swapped too.
  if (low_celsius == high_celsius) return fail("input celsius error");
  if (line == nullptr) return fail("data is NULL");
  const int rise = high_nuc - low_nuc;
  const float run = high_celsius - low_celsius;
  kModule.debug("high_nuc = %d", high_nuc);
  kModule.debug("low_nuc = %d", low_nuc);
  kModule.debug("target_high_celsius = %f", high_celsius);
  kModule.debug("target_low_celsius = %f", low_celsius);
  kModule.debug("nuc_delta = %d", rise);
  kModule.debug("celsius_delta = %f", run);
  // Example: 5000 at 20 degrees and 9000 at 100 degrees give a slope of 4000 / 80 = 50 and an
  // offset of 5000 - 50 × 20 = 4000.
  line->sitf = static_cast<float>(rise) / run;
  line->b_offset = low_nuc - line->sitf * low_celsius;
  return kOk;
}

// Corrects by offsets alone, so the new bt entries belong with the factory gains, and kt_array is
// not touched. The block is const, yet the table it points to is written.
int new_ktbt_recal_single_point_calculate(const Params& params) {
  // Only the output table needs a test here: the default tables pass the null test of checkEntry,
  // through undoDrift, before the loop reads them.
  if (params.bt_array == nullptr) return fail({"data is NULL", kSecondCalibrationStep});
  const single_point_recal_ktbt_t& point = params.single_point_recal_ktbt;
  kModule.debug({"target_ctemp = %f", kSecondCalibrationStep}, params.target_ctemp);
  std::uint16_t nuc = 0;
  if (reverse_calc_nuc_with_nuc_t(params.nuc_table, &nuc, params.target_ctemp) != kOk) {
    return fail({"reverse_calc_nuc_with_nuc_t failed", kSecondCalibrationStep});
  }
  kModule.debug({"target_nuc_before_NUC_T = %d", kSecondCalibrationStep}, nuc);
  std::uint16_t index = 0;
  calculate_KTBT_index_according_vtemp(point.vtemp, &params, &index);
  kModule.debug({"ktbt_index = %d", kSecondCalibrationStep}, index);

  std::uint16_t signal = 0;
  if (!undoDrift(params, nuc, index, signal))
    return fail({"reverse_calc_nuc_with_nuc_t failed", kSecondCalibrationStep});
  // Example with gain 24576 (1.5), offset 0 and a target value of 10001: undoDrift gives the
  // signal 6667, and a measured 6607 makes Bc 60.
  const int Bc = signal - point.nuc;
  kModule.debug({"target_nuc_before_KTBT = %d", kSecondCalibrationStep}, signal);
  kModule.debug({"Bc = %d", kSecondCalibrationStep}, Bc);
  kModule.debug({"corrected_nuc_before_KTBT = %d", kSecondCalibrationStep}, signal);

  // The measured value plus Bc is exactly `signal`, so that is what goes forward through the
  // factory entry.
  std::uint16_t corrected = 0;
  if (!applyDrift(params, signal, index, corrected))
    return fail({"calc_nuc_with_KTBT failed", kSecondCalibrationStep});
  // Picks up what the two integer conversions lost. In the example 6667 comes back as 10000, so Bd
  // is 1.
  const int Bd = nuc - corrected;
  kModule.debug({"corrected_nuc_after_KTBT = %d", kSecondCalibrationStep}, corrected);
  kModule.debug({"Bd = %d", kSecondCalibrationStep}, Bd);

  for (std::size_t k = 0; k < kDriftEntries; ++k) {
    // Bc lies before the gain and must be scaled by each entry's own kt; Bd lies after it and is
    // added as it is. The example gives 90 + 1 = 91, and the measured 6607 then becomes 9910 + 91
    // = 10001, the target. The sum can exceed 16 bits, hence the wide type and the clamp before
    // the cast.
    const std::int64_t shift = Bd + roundQ14(std::int64_t{params.default_kt_array[k]} * Bc);
    params.bt_array[k] = static_cast<std::int16_t>(
        std::clamp<std::int64_t>(params.default_bt_array[k] + shift, INT16_MIN, INT16_MAX));
  }
  kModule.debug({"default_bt_array[100] = %d", kSecondCalibrationStep}, params.default_bt_array[kShownEntry]);
  kModule.debug({"bt_array[100] = %d", kSecondCalibrationStep}, params.bt_array[kShownEntry]);
  return kOk;
}

// Needs both output tables, since gains and offsets change here. All steps before foldIntoTables
// work on local values, so a failure in any of them leaves the tables alone.
int new_ktbt_recal_double_point_calculate(const Params& params) {
  if (params.kt_array == nullptr || params.bt_array == nullptr)
    return fail({"data is NULL", kSecondCalibrationStep});
  Targets targets;
  if (calculate_target_sitf_and_offset_before_KTBT(params, targets) != kOk) {
    return fail({"calculate_target_sitf_and_offset_before_KTBT failed", kSecondCalibrationStep});
  }
  const Pair measured = {params.double_point_recal_ktbt.low_nuc, params.double_point_recal_ktbt.high_nuc};
  Line actual;
  if (calculate_actual_sitf_and_offset_before_KTBT(params, measured, actual) != kOk) {
    return fail({"calculate_actual_sitf_and_offset_before_KTBT failed", kSecondCalibrationStep});
  }
  // Maps the measured line onto the line the targets should give before drift compensation. The
  // zero-slope case has been refused by the step above.
  const Correction c = between(actual, targets.before);
  kModule.debug({"Kc = %lf", kSecondCalibrationStep}, c.gain);
  kModule.debug({"Bc = %lf", kSecondCalibrationStep}, c.offset);

  Line corrected;
  // Has to follow the computation of c, which it applies to the measured values, and it reuses the
  // drift indices found with the targets.
  if (calculate_corrected_sitf_and_offset_after_KTBT(params, measured, targets.index, c, corrected) != kOk) {
    return fail({"calculate_corrected_sitf_and_offset_after_KTBT failed", kSecondCalibrationStep});
  }
  const Correction d = between(targets.after, corrected);
  kModule.debug({"Kd = %lf", kSecondCalibrationStep}, d.gain);
  kModule.debug({"Bd = %lf", kSecondCalibrationStep}, d.offset);
  return foldIntoTables(params, c, d, targets.index);
}

}  // namespace talov7::isp
