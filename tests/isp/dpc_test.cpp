/*
 * Checks dead-pixel correction and the two calibrations that mark dead pixels, all through the
 * shared bitmap dp_table with one bit per pixel, 1 for good. The correction reads image_frame1 and
 * writes image_frame2. Calibration steps run on a frame that the stage has parked, and the
 * corrected output or the bitmap shows their effect.
 */
#include "talov7/isp/modules/dpc.hpp"

#include "isp/fixture.hpp"
#include "isp/random_samples.hpp"
#include "isp/stages/dpc_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ElementsAre;
using testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

class Dpc : public IspTest {
 protected:
  void setUpStage(int width, int height, const Bytes& file = {}) {
    setUpRecords(width, height,
                 R"({"dp_correction": {"dp_correction_v1": {"dp_cor_mean_num": 3}}, "dp_calibration":
        {"dp_calibration_v1": {"delta_threshold": 1000, "median_filter_num": 3, "mean_filter_num": 3}}})");
    writeFile(context.configer.dp_table_path, file);
    stage.emplace(context);
  }

  // A pixel number splits into a byte and a bit, lowest bit first: pixel 10 is bit 2 of byte 1.
  // Starting at 2 keeps an answer that was not written from counting as good.
  static bool isGood(std::uint32_t pixel) {
    const dp_position position = {pixel / 8, pixel % 8};
    std::uint8_t good = 2;
    EXPECT_EQ(is_dp(dp_table, &position, &good), 0);
    return good == 1;
  }

  static Bytes bitmap() { return {dp_table, dp_table + imageSamples() / 8}; }

  std::optional<TQISPDPCPipline> stage;
};

TEST_F(Dpc, DeadPixelsGetTheMeanOfTheirGoodNeighbours) {
  // The first two are dead; the short file leaves the last row good.
  setUpStage(4, 3, {0b11111100});
  fill(image_frame1, {9999, 9999, 30, 40, 50, 61, 70, 80, 1, 2, 3, 4});
  EXPECT_EQ(run(*stage), 1);
  // Dead neighbours are left out of the sum: the first pixel takes 50 and 61, the second 30, 50,
  // 61 and 70. The division drops the fraction, giving 55 and 52.
  EXPECT_THAT(imageIn(image_frame2), ElementsAre(111 / 2, 211 / 4, 30, 40, 50, 61, 70, 80, 1, 2, 3, 4));

  common_handle.pix_average = 77;
  setParam(dp_correction_set_param, dp_correction_handle, DP_CORRECTION_MEAN_NUM, std::uint8_t{1});
  run(*stage);
  EXPECT_EQ(image_frame2[1], 77) << "no neighbour at all";
}

TEST_F(Dpc, AnyWindowOnACrowdedBitmapGivesThePlainMean) {
  constexpr int kWidth = 23;
  constexpr int kHeight = 9;
  const Samples bits = randomSamples(26, 0, 255);
  setUpStage(kWidth, kHeight, Bytes(bits.begin(), bits.end()));
  const Samples image = randomSamples(kWidth * kHeight, 0, 65535, 2);
  for (const int window : {2, 3, 5, 255}) {
    Samples expected = image;
    for (int i = 0; i < kWidth * kHeight; ++i) {
      if (isGood(i)) continue;
      int sum = 0;
      int count = 0;
      for (int j = 0; j < kWidth * kHeight; ++j) {
        // The larger of the row and column distances makes the window a square. Halving rounds
        // down, so windows 2 and 3 both reach one pixel, and 255 covers the whole image.
        const int distance = std::max(std::abs(i / kWidth - j / kWidth), std::abs(i % kWidth - j % kWidth));
        if (distance > window / 2 || !isGood(j)) continue;
        sum += image[j];
        ++count;
      }
      expected[i] = count != 0 ? sum / count : 4884;
    }
    dp_correction_priv_handle.dp_cor_mean_num = window;
    fill(image_frame1, image);
    run(*stage);
    EXPECT_EQ(imageIn(image_frame2), expected) << window;
  }
}

TEST_F(Dpc, DetectionRewritesTheBitmapFromTheGains) {
  setUpStage(8, 4, {0, 0, 0, 0});
  // A gain is dead when it is at least the threshold of 1000 away from 32768: 0 and 33768 are
  // marked, 31769 stays good. Threshold 0 below therefore marks even unchanged gains.
  common_handle.k_data[8 + 1] = 0;
  common_handle.k_data[8 + 6] = 32768 - 999;
  common_handle.k_data[16 + 4] = 32768 + 1000;
  runWithCalibration(*stage, common_handle.cali_status.dp_auto_cali_status,
                     [] { EXPECT_EQ(dp_auto_calibration(&dp_calibration_handle), 0); });
  EXPECT_THAT(bitmap(), ElementsAre(0xFF, 0b11111101, 0b11101111, 0xFF));

  setParam(dp_calibration_set_param, dp_calibration_handle, DP_CALIBRATION_DELTA_THRESHOLD, std::uint16_t{0});
  dp_auto_calibration(&dp_calibration_handle);
  EXPECT_EQ(bitmap(), Bytes(4, 0));
}

TEST_F(Dpc, MarkingByHandTakesEffectAtOnceAndStaysInsideTheImage) {
  setUpStage(8, 2);
  image_frame1[8] = 5000;
  // Row 1, column 0 is pixel 8. The mark is made while the frame is parked, so this same run
  // already replaces the 5000.
  runWithCalibration(*stage, common_handle.cali_status.dp_manual_cali_status,
                     [] { EXPECT_EQ(dp_manual_calibration(&dp_calibration_handle, 1, 0), 0); });
  EXPECT_EQ(image_frame2[8], 0);

  ConsoleCapture console;
  EXPECT_EQ(dp_manual_calibration(&dp_calibration_handle, 1, 0), 0);
  EXPECT_THAT(console.take(), HasSubstr("this pixel is already in dp table!"));
  EXPECT_EQ(dp_manual_calibration(&dp_calibration_handle, 2, 0), -1);
  // Column 8 is one past the row's end; taken as a flat index it would hit pixel 8 instead.
  EXPECT_EQ(dp_manual_calibration(&dp_calibration_handle, 0, 8), -1);
  EXPECT_THAT(bitmap(), ElementsAre(0xFF, 0xFE));

  destroy_dp_correction_handle();
  EXPECT_EQ(dp_manual_calibration(&dp_calibration_handle, 0, 0), -1) << "the bitmap is gone";
  EXPECT_EQ(run(*stage), 2);
}

}  // namespace
}  // namespace talov7::test
