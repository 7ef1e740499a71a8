#include "harness/allocations.hpp"

#include "isp/client_fixture.hpp"

namespace talov7::test {
namespace {

using Allocations = IspClientTest;

TEST_F(Allocations, AFrameAllocatesOnlyItsThreeAnswerBuffers) {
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
    feed(frames[1]);

    answers = 0;
    const std::size_t before = allocationCount();
    for (int i = 0; i < 4; ++i) TQISPClient::runISPWithRawData(frames[i % 2], count);
    EXPECT_EQ(allocationCount() - before, 4 * 3U) << name;
    EXPECT_EQ(answers, 4) << name;
  }
}

}  // namespace
}  // namespace talov7::test
