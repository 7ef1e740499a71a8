#include "harness/allocations.hpp"

#include "isp/client_fixture.hpp"

namespace talov7::test {
namespace {

using Allocations = IspClientTest;

TEST_F(Allocations, AFrameOfASteadyStreamAllocatesNothing) {
  const std::pair<const char*, std::function<void()>> settings[] = {
      {"as set up", [] {}},
      {"spatial noise reduction", [&] { client.setSnrOpened(true); }},
      {"dual-platform tone mapping", [&] { client.setAgc3Disable(false); }},
      {"contrast", [&] { client.setContrast(200); }},
      {"zoom", [&] { client.setZoomRate(2.5F); }},
      {"plain stretch", [&] { client.setCloseAfterSNRISP(true); }},
  };
  const Data frames[] = {frameOf([](int row, int column) { return 9000 + row + column; }),
                         frameOf([](int row, int column) { return 9000 + row * column % 700; })};
  int answers = 0;
  const TQISPClient::Respond count = [&](const Data& image, const Data&, const Data&) {
    answers += !image.empty();
  };
  console::silence();
  setUpIsp();
  for (const auto& [name, apply] : settings) {
    apply();
    settle();
    // The chain keeps the last map, for a frame that makes none, until the next one has made its own: so a
    // stream has all its buffers only after its second frame.
    feed(frames[1], 2);

    // The answers of one frame are let go before the next, whose answers then take over their memory.
    answers = 0;
    const std::size_t before = allocationCount();
    for (int i = 0; i < 4; ++i) TQISPClient::runISPWithRawData(frames[i % 2], count);
    EXPECT_EQ(allocationCount() - before, 0U) << name;
    EXPECT_EQ(answers, 4) << name;
  }
}

TEST_F(Allocations, AnAnswerThatIsHeldKeepsItsBytes) {
  using Bytes = std::vector<std::uint8_t>;
  struct Held {
    Data buffer;
    Bytes bytes;
  };
  console::silence();
  setUpIsp();
  std::vector<Held> held;
  std::vector<const std::uint8_t*> later;
  bool holds = true;
  const TQISPClient::Respond keep = [&](const Data& image, const Data& map, const Data& corrected) {
    for (const Data* answer : {&image, &map, &corrected}) {
      if (holds) {
        held.push_back({*answer, Bytes(answer->begin(), answer->end())});
      } else {
        later.push_back(answer->data());
      }
    }
  };
  for (int i = 0; i < 3; ++i) {
    TQISPClient::runISPWithRawData(
        frameOf([&](int row, int column) { return 9000 + i * 100 + row * column % 500; }), keep);
  }
  holds = false;
  for (int i = 0; i < 4; ++i) {
    TQISPClient::runISPWithRawData(
        frameOf([&](int row, int column) { return 12000 - i * 100 - row - column; }), keep);
  }

  ASSERT_EQ(held.size(), 9U);
  ASSERT_EQ(later.size(), 12U);
  for (const Held& answer : held) {
    EXPECT_EQ(Bytes(answer.buffer.begin(), answer.buffer.end()), answer.bytes);
    EXPECT_THAT(later, testing::Not(testing::Contains(answer.buffer.data())));
  }
  EXPECT_NE(held[2].bytes, held[5].bytes) << "the corrected frames differ";
}

}  // namespace
}  // namespace talov7::test
