#pragma once

#include <cstdint>

namespace talov7::isp {

/// Turns a sum of 16-bit samples into their truncated mean. The result is that of the integer division,
/// which no vector unit has.
class ExactMean {
 public:
  /// The mean of no samples is 0.
  explicit constexpr ExactMean(std::uint32_t count) : ExactMean(count, reciprocalOf(count)) {}

  /// With the reciprocal of `count` that `reciprocalOf` gave, kept to spare a division.
  constexpr ExactMean(std::uint32_t count, float reciprocal) : count_(count), reciprocal_(reciprocal) {}

  static constexpr float reciprocalOf(std::uint32_t count) {
    return count == 0 ? 0.0F : kJustBelowOne / static_cast<float>(count);
  }

  constexpr std::uint16_t operator()(std::uint32_t sum) const {
    const auto estimate =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<float>(sum) * reciprocal_));
    const bool oneShort = (count_ != 0) & (sum - estimate * count_ >= count_);
    return static_cast<std::uint16_t>(estimate + oneShort);
  }

  /// Samples whose sum always lies below 2^31 (a weighted one counts each by its weight).
  static constexpr std::uint32_t kSmallSumSamples = 32768;

  /// The same for a sum below 2^31, as every sum of at most `kSmallSumSamples` samples is. Signed numbers
  /// take a single vector instruction to convert, and a single one to compare.
  constexpr std::uint16_t ofSmallSum(std::uint32_t sum) const {
    const auto signedSum = static_cast<std::int32_t>(sum);
    const auto estimate = static_cast<std::int32_t>(static_cast<float>(signedSum) * reciprocal_);
    const auto signedCount = static_cast<std::int32_t>(count_);
    const bool oneShort = (count_ != 0) & (signedSum - estimate * signedCount >= signedCount);
    return static_cast<std::uint16_t>(estimate + oneShort);
  }

 private:
  // Outweighs the four roundings of the estimate, so that it is never too high; and since a mean has only
  // 16 bits, it is never more than one too low.
  static constexpr float kJustBelowOne = 1.0F - 0x1p-20F;

  std::uint32_t count_;
  float reciprocal_;
};

}  // namespace talov7::isp
