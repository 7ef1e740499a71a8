/*
 * Tests how measured targets of known temperature change the two drift tables, a gain in which
 * 16384 stands for 1 and an offset. The one-point way averages 15 frames and shifts the offsets.
 * The two-point way measures a low and a high target and then computes a line through both in a
 * separate stage. The helpers follow that order: measureEnd() for each target, then compute(),
 * whose result is tables_valid. State stays in the global parameter block and arrays from one call
 * to the next.
 */
#include "talov7/isp/modules/second_calibration.hpp"

#include <cmath>

#include "isp/fixture.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::Each;
using testing::HasSubstr;

// With NUC-T entry i at 4000 + i, these have the NUC values 1600 and 4000.
constexpr float kCool = 26.875F;
// 101.875 °C is 375.025 K, or 6000 sixteenths of a kelvin. That is entry 2000, and the NUC value
// is twice the index, 4000. In the same way 26.875 °C leads to entry 800 and to 1600.
constexpr float kWarm = 101.875F;

/// The focal-plane reading is the index into the drift tables, which at first change nothing.
class SecondCalibration : public IspTest {
 protected:
  SecondCalibration() {
    setUpRecords(5, 5,
                 R"({"second_calibration": {"second_calibration_v1": {"second_cal_mean_filter_num": 3}}})");
    writeFile(context.configer.nuc_t_path, ramp(8192, 4000));
    setUp(Samples(1201, 16384), Samples(1201, 0));
  }

  // Also called in the middle of tests to load other drift tables. That does not by itself discard
  // a low point already measured.
  void setUp(const Samples& kt, const Samples& bt) {
    writeFile(context.configer.kt_path, kt);
    writeFile(context.configer.bt_path, bt);
    ASSERT_EQ(init_second_calibration_handle(temp_frame1), 0);
    params.K_Temp = 16384;
    params.B_Temp = 1;
  }

  static void step() { EXPECT_EQ(second_calibration_process(&second_calibration_handle, 0), 0); }

  // Fifteen frames make one complete measurement; fewer leave it open, so that the caller can add
  // the last ones.
  void measure(int level, int vtemp, int frames = 15) {
    fill(temp_frame1, Samples(25, level));
    params.vtemp = vtemp;
    for (int i = 0; i < frames; ++i) step();
  }

  // Sets the operation to two points, then the target's temperature, under 14 for the low point
  // and 13 for the high one, before the frames are run.
  void measureEnd(second_cal_stage_t stage, float celsius, int level, int vtemp = 0, int frames = 15) {
    set(10, std::uint8_t{1});
    set(stage == SECOND_CAL_LOW_POINT ? 14 : 13, celsius);
    params.stage = stage;
    measure(level, vtemp, frames);
  }

  bool compute() {
    params.stage = SECOND_CAL_COMPUTE;
    step();
    return params.tables_valid;
  }

  // T has to match the parameter's type: the operation, id 10, is one byte, the temperatures are
  // floats.
  template <typename T>
  static void set(std::uint32_t id, T value) {
    setParam(second_calibration_set_param, second_calibration_handle, id, value);
  }

  second_calibration_priv_handle_t& params = second_calibration_priv_handle;
};

TEST_F(SecondCalibration, OnePointAveragesTheMiddleOverFifteenFramesAndShiftsTheOffsets) {
  set(12, kCool);
  measure(1499, 600, 14);
  EXPECT_FALSE(params.tables_valid);
  EXPECT_THAT(second_cal_bt_array, Each(0));

  temp_frame1[0] = 16000;    // Outside the window.
  temp_frame1[6] += 9 * 29;  // Inside: the averages are truncated, so this adds 1.
  params.vtemp = 630;
  // The nine samples of the window average 1499 + 29 = 1528 in this frame. (14 × 1499 + 1528) / 15
  // is 1500.9, cut to 1500, and the readings give (14 × 600 + 630) / 15 = 602. The shift is then
  // 1600 - 1500 = 100.
  step();
  EXPECT_TRUE(params.tables_valid);
  EXPECT_EQ(params.single_point_recal_ktbt.nuc, 1500);
  EXPECT_EQ(params.single_point_recal_ktbt.vtemp, 602);
  EXPECT_THAT(second_cal_bt_array, Each(100));

  // The next frame opens a new measurement, so the flag holds for a single step.
  step();
  EXPECT_FALSE(params.tables_valid);
}

TEST_F(SecondCalibration, OnePointScalesTheShiftByEachEntrysGain) {
  setUp(ramp(1201, 8192, 32), ramp(1201, 0, -1));
  set(12, kCool);
  // Entry 768 is 2x − 768, so the target should have measured 1184.
  measure(1284, 768);
  // The target was measured 100 too high. The gains of entries 0, 256 and 768 are 0.5, 1 and 2, so
  // their offsets drop by 50, 100 and 200.
  EXPECT_EQ(second_cal_bt_array[0], -50);
  EXPECT_EQ(second_cal_bt_array[256], -256 - 100);
  EXPECT_EQ(second_cal_bt_array[768], -768 - 200);

  setUp(Samples(1201, 0), Samples(1201, 0));
  measure(1284, 768);
  EXPECT_FALSE(params.tables_valid) << "no signal gives the target with a gain of 0";
}

TEST_F(SecondCalibration, TwoPointsPutBothTargetsOnTheirTemperatures) {
  measureEnd(SECOND_CAL_LOW_POINT, kCool, 1600);
  measureEnd(SECOND_CAL_HIGH_POINT, kWarm, 4000);
  ASSERT_TRUE(compute());
  EXPECT_THAT(second_cal_kt_array, Each(16384));
  EXPECT_THAT(second_cal_bt_array, Each(0));

  measureEnd(SECOND_CAL_LOW_POINT, kCool, 1000);
  measureEnd(SECOND_CAL_HIGH_POINT, kWarm, 2200);
  ASSERT_TRUE(compute());
  // 1200 levels have to span 2400 NUC values, a gain of 2 or 32768, and 1600 - 2 × 1000 leaves
  // -400.
  EXPECT_THAT(second_cal_kt_array, Each(32768));
  EXPECT_THAT(second_cal_bt_array, Each(-400));

  // The focal plane may warm up between the points.
  setUp(ramp(1201, 15000, 3), ramp(1201, 300, -1));
  measureEnd(SECOND_CAL_LOW_POINT, kCool, 1700, 400);
  measureEnd(SECOND_CAL_HIGH_POINT, kWarm, 4500, 700);
  ASSERT_TRUE(compute());
  // Each point is checked with the table entry of the focal-plane reading at which it was
  // measured, 400 here and 700 below.
  EXPECT_NEAR(1700.0 * second_cal_kt_array[400] / 16384 + second_cal_bt_array[400], 1600, 3);
  EXPECT_NEAR(4500.0 * second_cal_kt_array[700] / 16384 + second_cal_bt_array[700], 4000, 3);
}

TEST_F(SecondCalibration, PointsThatGiveNoLineLeaveTheTablesAlone) {
  const struct {
    float highTarget;
    int highLevel;
    const char* line;
  } cases[] = {
      {kCool, 4000, "input celsius error"},
      {NAN, 4000, "reverse_calc_nuc_with_nuc_t failed"},
      {kWarm, 1600, "calculate_actual_sitf_and_offset_before_KTBT failed"},
      {kWarm, 1602, "do not fit"},          // The same target again, but for noise.
      {kWarm, 900, "do not fit"},           // Swapped targets.
      {kCool + 0.01F, 4000, "do not fit"},  // Closer than the table can tell.
  };
  // A filler that no calculation here yields, so that any write to the table shows.
  std::fill_n(second_cal_kt_array, 1201, 7);
  // Measured once for all cases: a failed computation leaves the low point usable.
  measureEnd(SECOND_CAL_LOW_POINT, kCool, 1600);
  for (const auto& c : cases) {
    measureEnd(SECOND_CAL_HIGH_POINT, c.highTarget, c.highLevel);
    ConsoleCapture console;
    EXPECT_FALSE(compute()) << c.line;
    EXPECT_THAT(console.take(), AllOf(HasSubstr(c.line), HasSubstr("new KTBT recal double point fail")));
  }
  EXPECT_THAT(second_cal_kt_array, Each(7));
  EXPECT_THAT(second_cal_bt_array, Each(0));
}

TEST_F(SecondCalibration, ALowPointCountsOnlyWhenCompleteAndMeasuredWithTheSameTables) {
  const auto highPoint = [&] {
    measureEnd(SECOND_CAL_HIGH_POINT, kWarm, 4000);
    return compute();
  };
  EXPECT_FALSE(highPoint());

  // Loading the same tables again keeps the low point.
  measureEnd(SECOND_CAL_LOW_POINT, kCool, 1600);
  setUp(Samples(1201, 16384), Samples(1201, 0));
  EXPECT_TRUE(highPoint());

  // Five of the fifteen frames do not make a low point, and the one measured before does not stand
  // in for it.
  measureEnd(SECOND_CAL_LOW_POINT, 0, 700, 0, /*frames=*/5);
  setUp(Samples(1201, 16384), Samples(1201, 0));
  EXPECT_FALSE(highPoint());

  measureEnd(SECOND_CAL_LOW_POINT, kCool, 1600);
  // This point is complete, but it was measured with a gain of 16384 and the table now says 16000.
  setUp(Samples(1201, 16000), Samples(1201, 0));
  EXPECT_FALSE(highPoint());
}

TEST_F(SecondCalibration, AnUnknownOperationOrStageIsOnlyReported) {
  ConsoleCapture console;
  set(10, std::uint8_t{2});
  step();
  EXPECT_THAT(console.take(), HasSubstr("operation is not valid"));
  measureEnd(static_cast<second_cal_stage_t>(3), 0, 0, 0, /*frames=*/1);
  EXPECT_THAT(console.take(), HasSubstr("double point recal param is not valid"));
}

}  // namespace
}  // namespace talov7::test
