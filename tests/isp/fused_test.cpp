// The fused multiply-add that plain code works out without the instruction.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "isp/core/fused.hpp"

namespace talov7::test {
namespace {

using isp::fusedMultiplyAdd;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The expected values are the exact results rounded once to the nearest float, worked out with rational
// arithmetic. The first two lie a hair beside the midpoint of two floats: a double sum rounds them onto it,
// and its conversion to float then goes to the even neighbour, the wrong way, either side.
TEST(FusedMultiplyAdd, RoundsOnceAsTheInstructionDoes) {
  const struct {
    float a, b, c, sum;
  } cases[] = {
      {0x1.000002p-24F, 0x1.fffffcp-1F, 0x1.000002p+0F, 0x1.000002p+0F},   // below a midpoint
      {-0x1.000002p-24F, 0x1.fffffcp-1F, 0x1.000006p+0F, 0x1.000006p+0F},  // above one
      {0x1.000002p-24F, -0x1.fffffcp-1F, -0x1.000006p+0F, -0x1.000006p+0F},
      {0x1p-100F, 0x1.8p-40F, 0x1p-149F, 0x1.808p-140F},  // a subnormal result
      {0x1p127F, 0x1p1F, -0x1p127F, 0x1p127F},            // a product beyond the floats
      {0x1.fffffep127F, 0x1p1F, 0, kInfinity},            // overflow
      {65535, 0x1.2345p-3F, 1e6F, 0x1.ecd51p+19F},
      {0, kInfinity, 1, std::numeric_limits<float>::quiet_NaN()},
      {kInfinity, 1, -kInfinity, std::numeric_limits<float>::quiet_NaN()},
      {kInfinity, 2, 1, kInfinity},
      {-0.0F, 1, 0.0F, 0.0F},
      {-0.0F, 1, -0.0F, -0.0F},
  };
  for (const auto& c : cases) {
    for (const float sum : {fusedMultiplyAdd<false>(c.a, c.b, c.c), fusedMultiplyAdd<true>(c.a, c.b, c.c)}) {
      if (std::isnan(c.sum)) {
        EXPECT_TRUE(std::isnan(sum)) << c.a << " " << c.b << " " << c.c;
      } else {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(sum), std::bit_cast<std::uint32_t>(c.sum))
            << std::hexfloat << c.a << " " << c.b << " " << c.c << " gave " << sum;
      }
    }
  }
}

}  // namespace
}  // namespace talov7::test
