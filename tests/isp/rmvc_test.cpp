/*
 * Tests the removal of a stored pattern from the frame, scaled by an intensity in which 1024
 * stands for 1. After each frame the stage derives a new intensity from what is left of the
 * pattern in the four quadrants. A calibration replaces the pattern by the frame's difference from
 * its centre. setUpStage has to come first, as it writes the pattern file and then builds the
 * stage that correct() runs.
 */
#include "talov7/isp/modules/rmvc.hpp"

#include "isp/fixture.hpp"
#include "isp/stages/rmvc_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ElementsAre;
using Pattern = std::vector<std::int16_t>;

class Rmvc : public IspTest {
 protected:
  void setUpStage(int width, int height, const Pattern& pattern = {}) {
    setUpRecords(width, height, R"({"rmvc_calibration": {"rmvc_calibration_v1":
        {"rmvc_median_filter_num": 1, "rmvc_mean_filter_num": 1, "rmvc_center_mean_filter_num": 3}},
        "rmvc_correction": {"rmvc_correction_v1":
        {"max_gradient_cover_frame": 2, "max_cover_gain_delta": 1000, "step_threshold": 600, "old_intensity": 1024}}})");
    writeFile(context.configer.cover_d_path, pattern);
    stage.emplace(context);
  }

  Samples correct(Samples frame) {
    EXPECT_EQ(run(*stage, frame.data()), 1);
    return imageIn(end.inputBuffer());
  }

  std::optional<TQISPRMVCPipline> stage;
  rmvc_correction_priv_handle_t& params = rmvc_correction_priv_handle;
};

// The pattern times the intensity is divided by 1024, rounding down, and then subtracted. At
// intensity 1 the pattern value -1 gives -1, so 100 becomes 101, while 511 gives 0. At -512 it is
// 511 that gives -256, so 100 becomes 356.
TEST_F(Rmvc, RemovalRoundsDownAndClampsAtAnyIntensity) {
  setUpStage(4, 1, {-1, 1, 511, -511});
  const struct {
    std::int64_t intensity;
    Samples output;
  } cases[] = {
      {0, {100, 100, 100, 16000}},       {1, {101, 100, 100, 16001}},      {1024, {101, 99, 0, 16383}},
      {-512, {100, 101, 356, 15745}},    {1024 * 80, {180, 20, 0, 16383}}, {INT64_MAX, {16383, 0, 0, 16383}},
      {INT64_MIN, {0, 16383, 16383, 0}},
  };
  for (const auto& c : cases) {
    params.old_intensity = c.intensity;
    EXPECT_EQ(correct({100, 100, 100, 16000}), c.output) << c.intensity;
  }
  // Left by the last case, INT64_MIN: the intensity passed on is limited too.
  EXPECT_EQ(params.new_intensity, -32767);
}

TEST_F(Rmvc, IntensityFollowsWhatIsLeftInTheQuadrants) {
  // One block to a quadrant, each with a gradient of 128.
  Pattern pattern(64);
  // In an image of 32 × 2 the samples 0, 16, 32 and 48 each start a quadrant of 16 samples.
  for (int block = 0; block < 4; ++block) pattern[16 * block + 1] = 128;
  setUpStage(32, 2, pattern);
  const struct {
    std::array<int, 4> left;
    int change;
    const char* why;
  } cases[] = {
      {{16, 16, 32, 64}, 256, "the mean of 128, 128, 256 and 512"},
      {{-32, -32, -32, -32}, -256, "too much was removed"},
      {{141, 16, 32, 64}, 384, "a spread of 1000 leaves the middle two"},
      {{128, 128, 128, 128}, 600, "the step is limited"},
      {{257, 257, -257, 257}, 0, "edges of the scene do not count"},
      {{256, 256, 256, 256}, 600, "twice the pattern still does"},
  };
  for (const auto& c : cases) {
    // Each run moves the intensity, so every case starts again from 1024. At that value exactly
    // 128 is removed, and c.left remains. A rest of 16 asks for 16 / 128 × 1024 = 128 more.
    params.old_intensity = 1024;
    Samples frame(64, 5000);
    for (int block = 0; block < 4; ++block) frame[16 * block + 1] += 128 + c.left[block];
    correct(frame);
    EXPECT_EQ(params.old_intensity, 1024 + c.change) << c.why;
  }
}

TEST_F(Rmvc, CalibrationStoresTheDifferenceFromTheCentreAndServesItsOwnFrame) {
  setUpStage(16, 2);
  Samples frame(32, 3000);
  frame[1] = 3040;
  frame[12] = 2990;
  frame[16] = 9000;
  frame[31] = 0;
  fill(image_frame1, frame);
  runWithCalibration(
      *stage, common_handle.cali_status.rmvc_cali_status, [] { rmvc_calibration(&rmvc_calibration_handle); },
      frame.data());

  // The centre is 3000, so 3040 is stored as 40, while 6000 and -3000 are limited to 511 and -511.
  EXPECT_THAT((Pattern{cover_data[0], cover_data[1], cover_data[16], cover_data[31]}),
              ElementsAre(0, 40, 511, -511));
  // The first 16 samples of the pattern reach from -10 to 40.
  EXPECT_EQ(cover_gradient[0], 50);
  EXPECT_EQ(image_frame2[1], 3000);

  // Without the correction handle the calibration has nowhere to put its pattern: it prints the
  // failure but still returns 0, and the stage reports 2.
  destroy_rmvc_correction_handle();
  ConsoleCapture console;
  EXPECT_EQ(rmvc_calibration(&rmvc_calibration_handle), 0);
  EXPECT_THAT(console.take(), testing::HasSubstr("calculate_cover_data failed"));
  EXPECT_EQ(run(*stage), 2);
}

}  // namespace
}  // namespace talov7::test
