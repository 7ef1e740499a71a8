#pragma once

#include <random>

#include "isp/fixture.hpp"

namespace talov7::test {

/// Samples from `lowest` to `highest`, the same for the same seed.
inline Samples randomSamples(std::size_t count, int lowest, int highest, std::uint32_t seed = 1) {
  std::mt19937 random(seed);
  Samples samples(count);
  for (std::uint16_t& sample : samples) sample = lowest + random() % (highest - lowest + 1);
  return samples;
}

}  // namespace talov7::test
