/*
 * Exercises the reuse of large buffers behind Data. A block becomes free once its last copy is
 * gone, and a later request of about its size then gets the same memory. The tests tell this by
 * comparing data() addresses, hold the pool to its bound on idle bytes, and let six threads make
 * and drop buffers while checking that no live one changes.
 */
#include "talov7/platform/data.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "harness/harness.hpp"
#include "platform/data_pool.hpp"

namespace talov7::test {
namespace {

constexpr std::size_t kFrameBytes = 256 * 192 * 2;

Data filled(std::size_t size, std::uint8_t value) {
  return Data::make(size,
                    [value](std::span<std::uint8_t> bytes) { std::fill(bytes.begin(), bytes.end(), value); });
}

TEST(Data, ALargeBufferServesTheNextOfItsSizeOnlyOnceItsLastCopyIsGone) {
  Data first = filled(kFrameBytes, 1);
  // A bare address holds no share of the block, so first and copy alone decide when it is free.
  const std::uint8_t* const block = first.data();
  Data copy = first.first(10);
  first = {};
  const Data second = filled(kFrameBytes, 2);
  EXPECT_NE(second.data(), block) << "a copy still holds it";
  EXPECT_THAT(copy.bytes(), testing::Each(1));

  copy = {};
  // 49151 samples take 98302 bytes, two fewer than the 98304 of the freed block.
  const Data third = Data::copyOf(std::vector<std::uint16_t>(kFrameBytes / 2 - 1, 3));
  EXPECT_EQ(third.data(), block) << "a little shorter, it still fits";
  EXPECT_EQ(third.samples().size(), kFrameBytes / 2 - 1);
  EXPECT_EQ(std::count(third.samples().begin(), third.samples().end(), 3), std::ssize(third.samples()));
}

TEST(Data, ThePoolKeepsABoundedNumberOfIdleBytes) {
  {
    std::vector<Data> held;
    for (std::size_t i = 0; i < 2 * DataPool::kMostIdleBlocks; ++i)
      held.push_back(filled(kFrameBytes + i * 4096, 0));
  }
  EXPECT_LE(DataPool::shared().idleBytes(), DataPool::kMostIdleBytes);
  const Data huge = filled(DataPool::kMostIdleBytes + 1, 7);
  EXPECT_EQ(huge.size(), DataPool::kMostIdleBytes + 1);
}

TEST(Data, ThreadsThatMakeAndDropBuffersNeverShareOne) {
  inParallel(6, [](int thread) {
    std::vector<Data> held;
    for (int i = 0; i < 300; ++i) {
      // Threads 0 to 5 write separate ranges, thread 2 for instance 80 to 119, so a foreign byte
      // is recognised; the largest value, 239, still fits a byte.
      const auto value = static_cast<std::uint8_t>(thread * 40 + i % 40);
      held.push_back(filled(kFrameBytes + (i % 3) * 8192, value));
      if (held.size() > 4) {
        // What another thread made and dropped meanwhile has not touched this one.
        const Data& oldest = held.front();
        EXPECT_EQ(std::count(oldest.begin(), oldest.end(), oldest.data()[0]), std::ssize(oldest.bytes()));
        held.erase(held.begin());
      }
    }
  });
}

}  // namespace
}  // namespace talov7::test
