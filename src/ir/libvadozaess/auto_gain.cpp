/*
 * Spreads the levels that a frame uses over an output range by histogram equalisation with limited
 * counts, then optionally stretches the result between two limits. One buffer holds the histogram
 * and is then overwritten with the map from source to output level, so keptRange must run before
 * equalise. The stretch limits arrive as source levels and are carried through that map, since
 * stretch_frame is applied to mapped values.
 */
#include <span>

#include "ir/libvadozaess/library.hpp"

namespace talov7::vadozaess {
namespace {

constexpr std::uint32_t kLevels = kMaxY14 + 1;

using Levels = std::span<std::uint32_t, kLevels>;

/// The levels that are left when both tails of the histogram are cut off.
struct Range {
  std::uint32_t lower = 0;
  std::uint32_t upper = 0;
};

// Drops the fraction: a ratio of 0.25 of 10 pixels gives 2.
std::uint32_t shareOf(float ratio, std::uint32_t whole) {
  return truncated<std::uint32_t>(ratio * static_cast<float>(whole));
}

bool switchedOn(const char* function, stretch_param stretch) {
  if (stretch.enable == 0) VADOZA_DEBUG_IN(function, "stretch disabled");
  if (stretch.enable > 1) VADOZA_ERROR_IN(function, "error parameter:stretch_param.enable");
  return stretch.enable == 1;
}

// With 8 pixels and both ratios at 0.25 the counts are 2 and 6, so the range runs from the level
// of the third smallest pixel to that of the seventh. The upper end stays 0 when the running count
// never passes upperCount.
Range keptRange(Levels histogram, std::uint32_t count, const y14_agc_param& param) {
  const std::uint32_t lowerCount = shareOf(param.lower_ratio, count);
  const std::uint32_t upperCount = count - shareOf(param.upper_ratio, count);
  Range range;
  std::uint32_t seen = 0;
  for (std::uint32_t level = 0; level < kLevels; ++level) {
    seen += histogram[level];
    // 0 stands for "not found yet", so a range that would start at level 0 starts at 1.
    if (range.lower == 0 && seen > lowerCount) range.lower = level;
    if (seen > upperCount) {
      range.upper = level;
      break;
    }
  }
  return range;
}

/// Turns the histogram into the output level of every source level.
void equalise(Levels levels, Range range, std::uint32_t count, const y14_agc_param& param) {
  const std::uint32_t ceiling = shareOf(param.plateau_upper, count);
  const std::uint32_t floor = shareOf(param.plateau_lower, count);
  std::uint32_t total = 0;
  for (std::uint32_t level = 0; level < kLevels; ++level) {
    if (level >= range.lower && level < range.upper) {
      // With a floor of 2 and a ceiling of 10, counts of 0, 5 and 40 add 2, 5 and 10. Empty levels
      // still get a step, and crowded ones take no more than the ceiling.
      total += levels[level] > ceiling ? ceiling : std::max(levels[level], floor);
    }
    levels[level] = total;
  }

  const auto outputRange = std::min<std::uint32_t>(param.gain * (range.upper - range.lower + 1), kMaxY14);
  const std::uint32_t offset = shareOf(param.offset_ratio, kMaxY14 - outputRange);
  for (std::uint32_t& level : levels) {
    // The product needs 64 bits: 300,000 times 15,000 is already 4.5 billion. When nothing was
    // added up, every level maps to the offset.
    level = offset + (total == 0 ? 0 : std::uint64_t{level} * outputRange / total);
  }
}

std::uint16_t mapped(Levels map, std::uint32_t level) {
  // Source values above kMaxY14 share the last entry.
  return map[std::min(level, kLevels - 1)];
}

/// Limits that miss the kept range move to its nearer end.
Range stretchLimits(stretch_param stretch, Range kept) {
  // For a kept range of 100 to 200, limits of 250 and 300 become 199 and 200, 20 and 60 become 100
  // and 101, and 50 and 150 stay. The max keeps the subtraction from wrapping when the upper end
  // is 0.
  if (stretch.low >= kept.upper) return {std::max(kept.upper, 1U) - 1, kept.upper};
  if (stretch.high > kept.lower) return {stretch.low, stretch.high};
  return {kept.lower, kept.lower + 1};
}

}  // namespace

int check_stretch_param(stretch_param stretch) {
  if (!switchedOn(__func__, stretch)) return kInvalid;
  if (stretch.high < stretch.low) {
    VADOZA_DEBUG("error parameter:low>high");
    return kInvalid;
  }
  return kOk;
}

std::uint16_t stretch_frame(std::uint16_t value, stretch_param stretch) {
  if (!switchedOn(__func__, stretch)) return value;
  if (stretch.high < stretch.low) {
    VADOZA_DEBUG("error parameter:low>high,%d,%d|%d,%d", stretch.low, stretch.high, stretch.low,
                 stretch.high);
    return value;
  }
  // These two tests also settle equal limits, so the division below never has a divisor of 0.
  if (value <= stretch.low) return 0;
  if (value >= stretch.high) return kMaxY14;
  return (value - stretch.low) * kMaxY14 / (stretch.high - stretch.low);
}

// Leaves the mapped limits in the caller's stretch_param and may clear its enable, so parameters
// that are used again must be set again.
int y14_image_auto_gain_control(const std::uint16_t* source, std::uint32_t count, y14_agc_param* param,
                                std::uint16_t* destination) {
  if (source == nullptr || param == nullptr || destination == nullptr) return VADOZA_FAIL("data is NULL");
  stretch_param& stretch = param->stretch_param;
  if (stretch.high < stretch.low) return VADOZA_FAIL("lower_limit > upper_limit");
  const auto storage = allocate<std::uint32_t>(kLevels);
  if (!storage) {
    VADOZA_ERROR("alloc point set memory failed");
    return kNoMemory;
  }

  const Levels levels(storage.get(), kLevels);
  for (const std::uint16_t value : std::span(source, count)) {
    if (value < kMaxY14) ++levels[value];
  }
  const Range kept = keptRange(levels, count, *param);
  if (kept.lower > kept.upper) {
    VADOZA_ERROR("error source image");
    return kNoHistogramRange;
  }
  equalise(levels, kept, count, *param);

  const Range limits = stretchLimits(stretch, kept);
  stretch.low = mapped(levels, limits.lower);
  stretch.high = mapped(levels, limits.upper);
  // Clearing the switch reports a bad setting once, instead of as an error for each pixel below.
  if (check_stretch_param(stretch) != kOk) stretch.enable = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    destination[i] = stretch_frame(mapped(levels, source[i]), stretch);
  }
  return kOk;
}

}  // namespace talov7::vadozaess
