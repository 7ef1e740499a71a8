// The whole ISP on the simulated sensor at each width, in a process of its own that `TALOV7_KERNELS` sets as
// a host would: every module's kernels, in every setting that chooses another one, give the same answers.

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "isp/client_fixture.hpp"
#include "widths/every_width.hpp"

namespace talov7::test {
namespace {

/// Where a child writes its answers, and the gain that it runs in.
constexpr const char* kAnswersVariable = "TALOV7_WIDTHS_ANSWERS";
constexpr const char* kGainVariable = "TALOV7_WIDTHS_GAIN";

class ChainAtOneWidth : public IspClientTest {
 protected:
  /// Starts as the SDK does: the sensor, the ISP on the camera's own tables, and one shutter calibration.
  void start(sim::Gain gain) {
    setUpOn(sensor, gain);
    sensor.setShutterOpen(false);
    client.bCalibration(nullptr);
    EXPECT_LT(feedCalibrations([&] { return sensor.capture(); }), kEndlessCalibration);
    sensor.setShutterOpen(true);
  }

  /// Notes the answers to `count` frames.
  void answer(int count) {
    for (int i = 0; i < count; ++i) {
      const std::optional<Answer> answer = feed(sensor.capture());
      ASSERT_TRUE(answer);
      for (const Data* data : {&answer->image, &answer->temperatures, &answer->corrected})
        answers.insert(answers.end(), data->bytes().begin(), data->bytes().end());
    }
  }

  sim::Sensor sensor;
  std::vector<std::uint8_t> answers;
};

// Run by `EveryWidthAnswersAsThePlainOne` in a child, which names its file and gain; alone, it has nothing to
// do and passes.
TEST_F(ChainAtOneWidth, WritesItsAnswers) {
  const char* file = std::getenv(kAnswersVariable);
  const char* gain = std::getenv(kGainVariable);
  if (file == nullptr || gain == nullptr) return;
  EXPECT_EQ(nameOf(kernelWidth()), std::getenv("TALOV7_KERNELS"));
  start(std::string_view(gain) == "high" ? sim::Gain::high : sim::Gain::low);
  sensor.setScene(sim::room(), sim::wavingHand());
  answer(8);
  client.setAgc3Disable(false);
  answer(8);
  client.setEm(0.3F);
  client.setTa(45);
  client.setTargetDistance(20);
  client.setBrightness(200);
  client.setContrast(40);
  answer(4);
  client.setDdeLevel(1);
  client.setZoomRate(2.5F);
  answer(4);
  client.setSnrOpened(false);
  client.setAgc3Disable(true);
  sensor.setScene(sim::Scene({400}));
  answer(6);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(answers.data()), static_cast<std::streamsize>(answers.size()));
}

std::vector<std::uint8_t> answersAt(KernelWidth width, const std::string& gain) {
  const Path file = scratchDirectory() / (std::string(nameOf(width)) + "-" + gain);
  const pid_t child = startChild(
      {"TALOV7_KERNELS=" + std::string(nameOf(width)), std::string(kAnswersVariable) + "=" + file.string(),
       std::string(kGainVariable) + "=" + gain},
      "ChainAtOneWidth.WritesItsAnswers");
  EXPECT_EQ(waitForChild(child), 0) << nameOf(width) << ", " << gain << " gain";
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Chain, EveryWidthAnswersAsThePlainOne) {
  for (const std::string gain : {"high", "low"}) {
    const std::vector<std::uint8_t> plain = answersAt(KernelWidth::plain, gain);
    ASSERT_FALSE(plain.empty());
    for (const KernelWidth width : widthsRunHere()) {
      if (width == KernelWidth::plain) continue;
      EXPECT_TRUE(answersAt(width, gain) == plain) << nameOf(width) << ", " << gain << " gain";
    }
  }
}

}  // namespace
}  // namespace talov7::test
