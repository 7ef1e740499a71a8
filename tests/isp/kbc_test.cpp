/*
 * Checks the gain and offset calibrations and the correction that applies them, on images of four
 * pixels whose results can be worked out by hand. Gain calibration averages a low and a high image
 * over several frames and derives one factor per pixel; the shutter cycle averages frames into the
 * offset table. Both are driven one frame at a time by setting a signal and calling the step
 * function, and they share their tables through global handles. The stage then corrects a frame
 * and passes it on, also when a calibration is running.
 */
#include "talov7/isp/modules/kbc.hpp"

#include "isp/fixture.hpp"
#include "isp/stages/kbc_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;

class Kbc : public IspTest {
 protected:
  Kbc() {
    // Gain images average two frames. A shutter cycle passes over one frame and averages three, so
    // it takes four in all.
    setUpRecords(4, 1, R"({"k_calibration": {"k_calibration_v1": {"frame_num": 2}},
        "b_calibration": {"b_calibration_v1": {"wait_shutter_frame_count": 1, "when_shutter_frame_count": 3}}})");
    stage.emplace(context);
  }

  // The calculating step needs no new image, so the frame may be left out.
  static void stepK(std::uint8_t signal, const Samples& frame = {}) {
    fill(image_frame1, frame);
    setParam(k_calibration_set_param, k_calibration_handle, K_CALIBRATION_SIGNAL, signal);
    EXPECT_EQ(k_calibration(&k_calibration_handle), 0);
  }

  static void stepB(const Samples& frame) {
    fill(image_frame1, frame);
    // The signal is set again before each frame; within a running cycle this does not start it
    // afresh.
    setParam(b_calibration_set_param, b_calibration_handle, B_CALIBRATION_SIGNAL, std::uint16_t{0});
    EXPECT_EQ(b_calibration(&b_calibration_handle), 0);
  }

  std::optional<TQISPKBCPipline> stage;
};

TEST_F(Kbc, GainIsTheMeanResponseOverThePixelsOwn) {
  stepK(K_SIGNAL_LOW, {100, 100, 100, 500});
  EXPECT_EQ(k_calibration_priv_handle.signal, K_SIGNAL_LOW);
  // After the second frame the average is complete and the signal falls back to idle. The means
  // are cut down, so 100 and 101 give 100.
  stepK(K_SIGNAL_LOW, {101, 300, 100, 500});
  EXPECT_EQ(k_calibration_priv_handle.signal, K_SIGNAL_IDLE);
  for (int i = 0; i < 2; ++i) stepK(K_SIGNAL_HIGH, {1100, 2200, 200, 200});

  // The responses are 1000, 2000, 100 and −300, with a mean of 700.
  stepK(K_SIGNAL_CALCULATE);
  // A factor of 1 is stored as 32768. The first pixel gets 700 / 1000 × 32768 = 22937, cut down; a
  // factor of 7 is held at 65535, and a negative response gives 0.
  EXPECT_THAT(imageIn(common_handle.k_data), ElementsAre(22937, 11468, 65535, 0));

  stepK(K_SIGNAL_CALCULATE);
  EXPECT_EQ(imageIn(common_handle.k_data), Samples(4, 0)) << "the averages are used up";
}

TEST_F(Kbc, AnAverageCoversExactlyItsFramesAndForgetsTheLastOne) {
  // 300 frames are more than a byte can count, and their sum of 90000 is more than 16 bits hold.
  // The single frame afterwards must come out as 1, with nothing left of the 300.
  for (const std::uint16_t frames : {300, 1}) {
    setParam(k_calibration_set_param, k_calibration_handle, K_CALIBRATION_FRAME_NUM, frames);
    for (int i = 0; i < frames; ++i) stepK(K_SIGNAL_HIGH, Samples(4, frames));
    EXPECT_EQ(k_calibration_priv_handle.signal, K_SIGNAL_IDLE);
    EXPECT_EQ(k_calibration_priv_handle.sum_high_vtemp[3], frames);
  }
}

// Each line names this file alone and the exported function, or the step that it names itself.
TEST_F(Kbc, StepsReportWhatTheyCannotDoUnderTheirOwnNames) {
  const struct {
    std::function<void()> fault;
    std::vector<const char*> lines;
  } cases[] = {
      {[] {
         k_calibration_priv_handle.frame_num = 0;
         // stepK still expects 0 here: a step that fails inside k_calibration shows only in the
         // printed lines, one from the inner step and one from its caller.
         stepK(K_SIGNAL_LOW);
       },
       {"get_low_image] framesize is zero!", "k_calibration] get low image fail"}},
      {[] { stepK(4); }, {"k_calibration] signal is not valid"}},
      {[] {
         setParam(b_calibration_set_param, b_calibration_handle, B_CALIBRATION_SIGNAL, std::uint16_t{5});
         b_calibration(&b_calibration_handle);
       },
       {"b_calibration] signal is not valid"}},
      {[] {
         kb_correction_priv_handle.k_data = nullptr;
         kb_correction(&kb_correction_handle);
       },
       {"kb_correction] data is NULL"}},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    c.fault();
    const std::string printed = console.take();
    for (const char* line : c.lines) {
      EXPECT_THAT(printed, ContainsRegex(std::string(R"(librozid error \[kbc\.cpp:[0-9]+/)") + line + "\n"))
          << printed;
    }
  }
}

TEST_F(Kbc, ShutterCycleSkipsTheSettlingFramesAndAveragesTheRest) {
  stepB(Samples(4, 16000));
  stepB({10, 20, 30, 40});
  stepB({10, 20, 30, 41});
  // Until the last frame arrives, both the table and the mean keep their initial values, so
  // correction never sees a half-made average.
  EXPECT_EQ(imageIn(b_shutter_data), Samples(4, 0));
  EXPECT_EQ(common_handle.pix_average, 4884);

  stepB({13, 22, 30, 45});
  // The 16000 of the first frame has no share. The first pixel is (10 + 10 + 13) / 3 = 11, and the
  // second 62 / 3, cut to 20.
  EXPECT_THAT(imageIn(b_shutter_data), ElementsAre(11, 20, 30, 42));
  // This is the mean of the new table, 103 / 4, cut down.
  EXPECT_EQ(common_handle.pix_average, 25);

  // No signal was set, so this call must not begin another cycle.
  b_calibration(&b_calibration_handle);
  EXPECT_EQ(b_calibration_priv_handle.frame_count, 0) << "it is idle again";

  setParam(b_calibration_set_param, b_calibration_handle, B_CALIBRATION_WAIT_SHUTTER_FRAME_COUNT,
           std::uint16_t{0});
  setParam(b_calibration_set_param, b_calibration_handle, B_CALIBRATION_WHEN_SHUTTER_FRAME_COUNT,
           std::uint16_t{1});
  stepB({1, 2, 3, 4});
  EXPECT_THAT(imageIn(b_shutter_data), ElementsAre(1, 2, 3, 4));
}

TEST_F(Kbc, CorrectionScalesAboutTheShutterAndClamps) {
  // With 32768 as 1, these gains are 1.5, 0.5 and twice almost 2.
  Samples gains = {49152, 16384, 65535, 65535};
  Samples offsets = {1000, 1000, 9000, 0};
  kb_correction_set_param(&kb_correction_handle, KB_CORRECTION_K_DATA, gains.data());
  kb_correction_set_param(&kb_correction_handle, KB_CORRECTION_B_DATA, offsets.data());
  fill(image_frame1, {1101, 999, 0, 9000});
  context.fetchAlgorithmType = TQISPFetchKBC;

  EXPECT_EQ(run(*stage), 1);
  // The result is (sample - offset) × gain + 4884: 101 × 1.5 is cut to 151, and -0.5 goes down to
  // -1. The last two would be far below 0 and above the 14-bit top, so they are held at those
  // limits.
  const Samples corrected = {4884 + 151, 4884 - 1, 0, 16383};
  EXPECT_EQ(end.inputBuffer(), image_frame2);
  EXPECT_EQ(imageIn(image_frame2), corrected);
  EXPECT_EQ(dumped("kbc_output_0.bin"), corrected);
  // Overwriting the output image shows that correctedImage has a buffer of its own.
  fill(image_frame2, Samples(4, 7));
  EXPECT_EQ(imageIn(stage->correctedImage()), corrected);
}

TEST_F(Kbc, TheFrameThatEndsAShutterCycleIsCorrectedWithIt) {
  const Samples shutter = {100, 200, 300, 400};
  // Three of the four frames are in; the last one comes through the callback while the stage has a
  // frame in hand.
  for (int i = 0; i < 3; ++i) stepB(shutter);
  runWithCalibration(*stage, common_handle.cali_status.b_cali_status,
                     [] { b_calibration(&b_calibration_handle); });
  // The frame equals the new table, so the difference is 0 whatever the gain, and 4884 remains.
  // The table's mean would be 250.
  EXPECT_EQ(imageIn(image_frame2), Samples(4, 4884))
      << "not at the table's mean, which would read as a wrong temperature";
  runWithCalibration(*stage, common_handle.cali_status.k_cali_status, [] {});
}

TEST_F(Kbc, CorrectsWithoutAConfigurationButNotAfterItsTearDown) {
  writeFile(context.configer.json_path, std::string("{"));
  stage.emplace(context);
  EXPECT_EQ(b_calibration(&b_calibration_handle), -1) << "the earlier set-up's table is gone";
  fill(image_frame1, Samples(4, 1));
  EXPECT_EQ(run(*stage), 1);
  // Without a configuration the correction runs with a gain of 1 and an offset of 0, so 1 becomes
  // 4885.
  EXPECT_EQ(imageIn(image_frame2), Samples(4, 4885));

  destroy_kb_correction_handle();
  EXPECT_EQ(run(*stage), 2);
}

}  // namespace
}  // namespace talov7::test
