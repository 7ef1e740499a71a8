// Dual-platform tone mapping: clipping the histogram, and adapting the values that it is clipped to.

#include "isp/core/state_lock.hpp"
#include "isp/modules/agc3.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

using namespace agc3;

namespace {

// The step whose lines the platform helpers print.
constexpr const char* kUpdate = "update_plantform_value";

/// The scales of the high platform value, for one output interval and for one of two.
constexpr std::uint64_t kSharedScale = 4;
// For equal counts, gains and sizes this gives a value sixteen times that of the shared scale,
// before ceiling and limits.
constexpr std::uint64_t kSeparateScale = 64;

// The values that decide a bin's fate in one temperature interval. With a cut-off of 2, vacant 5,
// low 10 and high 100, counts of 0, 7, 50 and 400 become 5, 10, 50 and 100.
struct Platforms {
  std::uint16_t cutOff;
  std::uint16_t vacant;
  std::uint16_t low;
  std::uint16_t high;
};

// Reads one buffer and writes the other, so the raw histogram survives for another pass.
// `platforms` comes by value, so the writes through `clipped` cannot alter the thresholds during
// the loop.
TALOV7_VECTORISED void clipBins(const Params& params, int begin, int end, const Platforms platforms) {
  const std::uint16_t* bins = params.image_hist;
  std::uint16_t* clipped = params.limited_image_hist;
  for (int i = begin; i < end; ++i) {
    const std::uint16_t count = bins[i];
    const std::uint16_t occupied = count <= platforms.low ? platforms.low : std::min(count, platforms.high);
    // The cut-off is tested on the raw count and wins over the clamp, even for a count above the
    // low platform.
    clipped[i] = count <= platforms.cutOff ? platforms.vacant : occupied;
  }
}

// Levels outside the two intervals are not clipped. Without BORDER_V1 they are set to zero rather
// than skipped, so that counts of an earlier frame do not linger in the buffer.
void passBorder(const Params& params, int begin, int end) {
  if (params.border == BORDER_V1) {
    std::copy(params.image_hist + begin, params.image_hist + end, params.limited_image_hist + begin);
  } else {
    std::fill(params.limited_image_hist + begin, params.limited_image_hist + end, 0);
  }
}

std::uint32_t clippedSum(const Params& params, int begin, int end) {
  return sumOfBins(params.limited_image_hist + begin, params.limited_image_hist + end);
}

// The lock is held here while `calculate_limited_image_hist` takes it again, so `StateLock` has to
// allow nesting on one thread.
int clipAgain(Params* params, Where where = Where()) {
  const StateLock lock;
  if (!isComplete(params)) return fail({"data is null", where});
  kAgc.debug({"%s", where}, where.function);
  return calculate_limited_image_hist(params) == kOk ? kOk
                                                     : fail({"calculate_limited_image_hist failed", where});
}

// The limits come after the ceiling and so have the last word: a ceiling of 30 with a lower limit
// of 50 gives 50.
std::uint16_t highPlatform(const Params& params, std::uint64_t scaledCount, std::uint64_t size,
                           std::uint16_t ceiling) {
  // The ceiling is applied in 64 bits, before the cast, because a large quotient cut to 16 bits
  // first would wrap to a small platform.
  const std::uint64_t value =
      std::min<std::uint64_t>(quotientOrZero(scaledCount, size) >> kRatioBits, ceiling);
  return limited(static_cast<std::uint16_t>(value), params.lower_limit_of_high_platform_value,
                 params.upper_limit_of_high_platform_value);
}

// Needs the totals from `calculate_count_of_low_and_high_temperature_area` and fresh ceilings in
// PM1 and PM2. An unknown mode leaves both platforms as they were.
int updateHighPlatforms(Params& params) {
  std::uint16_t& cold = params.high_platform_value_of_low_temperature;
  std::uint16_t& warm = params.high_platform_value_of_high_temperature;
  const std::uint64_t coldGain = params.gain_max_of_low_temperature;
  const std::uint64_t warmGain = params.gain_max_of_high_temperature;
  switch (params.grey_control) {
    case TURN_OFF_GREY_CONTROL_MODE:
      // The counts are pooled over the total size here, the larger ceiling holds, and the low
      // temperature gain serves both intervals.
      cold = warm = highPlatform(params, (params.total_pr1 + params.total_pr2) * coldGain * kSharedScale,
                                 params.total_size, std::max(params.PM1, params.PM2));
      kAgc.debug({"PH1 = %d", kUpdate}, cold);
      return kOk;
    case TURN_ON_GREY_CONTROL_MODE:
      cold = highPlatform(params, params.total_pr1 * coldGain * kSeparateScale,
                          params.size_of_low_temperature_area, params.PM1);
      warm = highPlatform(params, params.total_pr2 * warmGain * kSeparateScale,
                          params.size_of_high_temperature_area, params.PM2);
      kAgc.debug({"PH1 = %d", kUpdate}, cold);
      kAgc.debug({"PH2 = %d", kUpdate}, warm);
      return kOk;
  }
  return fail({"grey control mode is wrong", kUpdate});
}

// Multiplies before shifting, so the fraction is dropped once, at the end. A 16-bit value times a
// 16-bit ratio is at most 4294836225, which fits in 32 bits.
std::uint16_t byRatio(std::uint32_t value, std::uint32_t ratio) {
  return static_cast<std::uint16_t>(value * ratio >> kRatioBits);
}

// Scales the high platforms, so it has to follow `updateHighPlatforms`; run earlier, it would work
// from the previous values.
void updateLowPlatforms(Params& params) {
  const auto lowPlatform = [&params](std::uint16_t high, std::uint16_t ratio) {
    return limited(byRatio(high, ratio), params.lower_limit_of_low_platform_value,
                   params.upper_limit_of_low_platform_value);
  };
  params.low_platform_value_of_low_temperature =
      lowPlatform(params.high_platform_value_of_low_temperature,
                  params.ratio_between_high_and_low_platform_value_of_low_temperature);
  params.low_platform_value_of_high_temperature =
      lowPlatform(params.high_platform_value_of_high_temperature,
                  params.ratio_between_high_and_low_platform_value_of_high_temperature);
  kAgc.debug({"PL1 = %d", kUpdate}, params.low_platform_value_of_low_temperature);
  kAgc.debug({"PL2 = %d", kUpdate}, params.low_platform_value_of_high_temperature);
}

int update_vacant_platform_value(Params& params) {
  const auto mode = params.vacant_flatform_value_calculate_status;
  // Checked before the first write, so a mode out of range leaves both vacant values untouched.
  if (mode > USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE) {
    return fail("vacant flatform value calculate status is wrong");
  }
  const std::uint32_t ratio = mode == USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE
                                  ? params.ratio_between_vacant_and_low_platform_value
                                  : kWholeRatio;
  params.vacant_platform_value_of_low_temperature =
      byRatio(params.low_platform_value_of_low_temperature, ratio);
  params.vacant_platform_value_of_high_temperature =
      byRatio(params.low_platform_value_of_high_temperature, ratio);
  kAgc.debug("PV1 = %d", params.vacant_platform_value_of_low_temperature);
  kAgc.debug("PV2 = %d", params.vacant_platform_value_of_high_temperature);
  return kOk;
}

int update_plantform_value(Params& params) {
  // Multiplying first keeps precision: a maximum count of 10 gives 30 / 4 = 7, while 10 / 4 * 3
  // would give 6.
  params.PM1 = static_cast<std::uint16_t>(params.maximum_count_of_low_temperature_area * 3 / 4);
  params.PM2 = static_cast<std::uint16_t>(params.maximum_count_of_high_temperature_area * 3 / 4);
  if (updateHighPlatforms(params) != kOk) return kFailed;
  updateLowPlatforms(params);
  return update_vacant_platform_value(params) == kOk ? kOk : fail("update_vacant_platform_value failed");
}

}  // namespace

// The middle level belongs to the low interval. With points at 100, 5000 and 9000, levels 0 to 99
// are border, 100 to 5000 low, 5001 to 9000 high, and the rest border again.
int calculate_limited_image_hist(agc_priv_handle_3_t* params) {
  const StateLock lock;
  if (!isComplete(params)) return fail("data is null");
  const Points points(*params);
  passBorder(*params, 0, points.low);
  vectorised<clipBins>(
      *params, points.low, points.middle + 1,
      Platforms{params->cut_off_platform_value, params->vacant_platform_value_of_low_temperature,
                params->low_platform_value_of_low_temperature,
                params->high_platform_value_of_low_temperature});
  vectorised<clipBins>(
      *params, points.middle + 1, points.high + 1,
      Platforms{params->cut_off_platform_value, params->vacant_platform_value_of_high_temperature,
                params->low_platform_value_of_high_temperature,
                params->high_platform_value_of_high_temperature});
  passBorder(*params, points.high + 1, kY14Levels);
  // The sums walk the whole table, so they are worked out only when they will be logged.
  if (kAgc.logs()) {
    kAgc.debug("sum_low = %d", clippedSum(*params, 0, points.middle + 1));
    kAgc.debug("sum_high = %d", clippedSum(*params, points.middle + 1, kY14Levels));
  }
  return kOk;
}

// Clips afresh from the raw histogram, so changed platforms take full effect and no bin is clipped
// twice.
int calculate_lilmited_histogram_with_new_platform_value(agc_priv_handle_3_t* params) {
  return clipAgain(params);
}

int calculate_lilmited_histogram_with_current_platform_value(agc_priv_handle_3_t* params) {
  return clipAgain(params);
}

// Sums the clipped bins, not the raw ones, so a clip has to come first.
int calculate_count_of_low_and_high_temperature_area(agc_priv_handle_3_t* params) {
  const StateLock lock;
  if (!isComplete(params)) return fail("data is null");
  const Points points(*params);
  const bool withBorder = params->border == BORDER_V1;
  params->total_pr1 = clippedSum(*params, withBorder ? 0 : points.low, points.middle + 1);
  params->total_pr2 = clippedSum(*params, points.middle + 1, (withBorder ? kY14Max : points.high) + 1);
  kAgc.debug("total = %d", static_cast<int>(params->tot));
  kAgc.debug("total_pr1 = %d", static_cast<int>(params->total_pr1));
  kAgc.debug("total_pr2 = %d", static_cast<int>(params->total_pr2));
  return kOk;
}

// A fixed platform keeps the values it has and still succeeds. Dynamic values reach the clipped
// histogram only with the next clip.
int calculate_adaptive_histogram_plantform_value(agc_priv_handle_3_t* params) {
  const StateLock lock;
  if (!isComplete(params)) return fail("data is null");
  if (params->platform_type == FIXED_PLATFORM) return kOk;
  if (params->platform_type != DYNAMIC_PLATFORM) return fail("platform_type_t is wrong");
  return update_plantform_value(*params) == kOk ? kOk : fail("update_plantform_value failed");
}

}  // namespace talov7::isp
