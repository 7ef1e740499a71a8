#pragma once

#include <cstdint>

namespace talov7::sim {

/// SplitMix64. The standard distributions differ between libraries, and a seed must mean one camera.
class Random {
 public:
  /// Each use draws from a sequence of its own, so that none of them disturbs another.
  enum class Use : std::uint8_t { manufacture, ageing, noise, garbage };

  Random(std::uint32_t seed, Use use) : state_(std::uint64_t{seed} << 8 | static_cast<std::uint8_t>(use)) {}

  std::uint64_t next() {
    std::uint64_t bits = state_ += 0x9E3779B97F4A7C15;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EB;
    return bits ^ (bits >> 31);
  }

  /// Both ends included.
  int between(int low, int high) { return low + static_cast<int>(next() % (high - low + 1)); }

  /// Mean 0 and deviation 1: the sum of four uniform values, which never passes ±3.5.
  float normal() {
    constexpr float kMean = 2 * 65535;
    constexpr float kDeviation = 37837.2F;
    const std::uint64_t bits = next();
    const auto sum = (bits & 0xFFFF) + (bits >> 16 & 0xFFFF) + (bits >> 32 & 0xFFFF) + (bits >> 48);
    return (static_cast<float>(sum) - kMean) / kDeviation;
  }

 private:
  std::uint64_t state_;
};

}  // namespace talov7::sim
