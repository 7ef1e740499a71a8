/*
 * Checks brightness and contrast levels, and tables handed in by a caller, on a row of six samples
 * whose whole output is compared. The module takes its input from image_frame1 and leaves its
 * result in image_frame2, so mapped() fills the one and reads the other. Its handles are global,
 * which is why the test that sets up repeatedly destroys the handle at the end of each pass. The
 * last test drives the module through its pipeline stage instead.
 */
#include "talov7/isp/modules/bc.hpp"

#include "isp/fixture.hpp"
#include "isp/stages/bc_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

class BrightnessContrast : public IspTest {
 protected:
  void setUpModule(std::string_view json = "{}") {
    // Six by one, to match the six samples that mapped() writes and compares.
    setUpRecords(6, 1, json);
    // A failed ASSERT leaves only this helper; the test that called it still runs on.
    ASSERT_EQ(init_bc_handle(image_frame1, image_frame2), 0);
  }

  static int setLevel(bc_param_t id, std::int32_t level) { return bc_set_param(&bc_handle, id, &level); }

  /// What becomes of the samples 0, 100, 8191, 8192, 16383 and 65535.
  static Samples mapped() {
    fill(image_frame1, {0, 100, 8191, 8192, 16383, 65535});
    EXPECT_EQ(bc_process(&bc_handle, 0), 0);
    return imageIn(image_frame2);
  }
};

// Level 128 is neutral for both settings. The order shows at brightness 129 with contrast 255:
// 8191 first becomes 8320, which lies above the middle and so goes to 16383; stretched first, it
// would end at 129. The last row, 65536 + 128, must act as 128, although 256 is refused below.
TEST_F(BrightnessContrast, LevelsShiftAndThenStretch) {
  setUpModule();
  const struct {
    int brightness, contrast;
    Samples expected;
  } cases[] = {
      {0, 128, {0, 0, 0, 0, 0, 0}},
      {64, 128, {0, 0, 0, 1, 8192, 8192}},
      {127, 128, {0, 0, 8064, 8065, 16256, 16256}},
      {129, 128, {129, 229, 8320, 8321, 16383, 16383}},
      {255, 128, Samples(6, 16383)},
      {128, 0, {8191, 8191, 8191, 8191, 8192, 8192}},
      {128, 64, {4095, 4145, 8191, 8191, 12288, 12288}},
      {128, 192, {0, 0, 8190, 8192, 16383, 16383}},
      {128, 255, {0, 0, 0, 16383, 16383, 16383}},
      {129, 255, {0, 0, 16383, 16383, 16383, 16383}},
      {65536 + 128, 128, {0, 100, 8191, 8192, 16383, 16383}},
  };
  // Both levels are set for each row, so no row depends on the one before.
  for (const auto& c : cases) {
    EXPECT_EQ(setLevel(BC_BRIGHTNESS_LEVEL, c.brightness), 0);
    EXPECT_EQ(setLevel(BC_CONTRAST_LEVEL, c.contrast), 0);
    EXPECT_EQ(mapped(), c.expected) << c.brightness << ", " << c.contrast;
  }
}

TEST_F(BrightnessContrast, ABadLevelChangesNothing) {
  // The fraction is dropped, giving 129, and the contrast of 300 is out of range and leaves the
  // neutral one: the samples are only shifted.
  setUpModule(R"({"bc": {"bc_v1": {"brightness_level": 129.9, "contrast_level": 300}}})");
  ConsoleCapture console;
  EXPECT_EQ(setLevel(BC_BRIGHTNESS_LEVEL, 256), -1);
  EXPECT_THAT(console.take(),
              AllOf(HasSubstr("brightness level is wrong"), HasSubstr("set_brightness_level failed")));
  EXPECT_EQ(getParam<std::uint8_t>(bc_get_param, bc_handle, BC_BRIGHTNESS_LEVEL), 129);
  EXPECT_THAT(mapped(), ElementsAre(129, 229, 8320, 8321, 16383, 16383));
}

TEST_F(BrightnessContrast, TheSameLevelTakesEffectAgainAfterASetUp) {
  // Each level comes twice, since an unchanged level normally builds no table; after a new set-up
  // it must.
  for (const int level : {255, 255, 0, 0}) {
    setUpModule();
    EXPECT_EQ(setLevel(BC_BRIGHTNESS_LEVEL, level), 0);
    EXPECT_EQ(mapped(), Samples(6, level == 0 ? 0 : 16383));
    destroy_bc_handle();
  }
}

TEST_F(BrightnessContrast, TakesACallersTableAndReportsAMissingOne) {
  setUpModule();
  Samples table = ramp(16384);
  // An entry above the range is cut to 16383 in the output.
  table[100] = 60000;
  EXPECT_EQ(bc_set_param(&bc_handle, BC_BRIGHTNESS_TABLE, table.data()), 0);
  EXPECT_EQ(setLevel(BC_BRIGHTNESS_LEVEL, 128), 0) << "an unchanged level leaves the table alone";
  const Samples expected = {0, 16383, 8191, 8192, 16383, 16383};
  EXPECT_EQ(mapped(), expected);

  // Changing the caller's array after the call must not show: sample 0 still gives 0, not 7.
  table[0] = 7;
  // Without this table the level is refused, but bc_process still returns 0, as mapped() expects,
  // and only the console tells of the failure.
  bc_priv_handle.contrast_table = nullptr;
  ConsoleCapture console;
  EXPECT_EQ(setLevel(BC_CONTRAST_LEVEL, 1), -1);
  EXPECT_EQ(mapped(), expected);
  EXPECT_THAT(console.take(), AllOf(HasSubstr("update_contrast_table failed"),
                                    HasSubstr("correct_inputdata_according_contrast_table failed")));
}

// A caller's contrast table may only add an offset too; then the second table starts from the first's
// results, each cut to the full range: level 0 takes every sample to 0, level 129 adds 129, level 255 takes
// them to 16383.
TEST_F(BrightnessContrast, ACallersTableThatAddsAnOffsetStartsFromTheBrightenedSamples) {
  setUpModule();
  const struct {
    int brightness, added;
    Samples expected;
  } cases[] = {
      {0, 300, Samples(6, 300)},
      {129, 300, {429, 529, 8620, 8621, 16383, 16383}},
      {129, -200, {0, 29, 8120, 8121, 16183, 16183}},
      {255, -16383, Samples(6, 0)},
      {0, 16383, Samples(6, 16383)},
  };
  for (const auto& c : cases) {
    Samples table(kY14Levels);
    // With 129 and -200, sample 16383 is cut to 16383 after the first table and ends at 16183;
    // without that cut it would be 16312.
    for (int i = 0; i <= kY14Max; ++i) table[i] = clampY14(i + c.added);
    EXPECT_EQ(bc_set_param(&bc_handle, BC_CONTRAST_TABLE, table.data()), 0);
    EXPECT_EQ(setLevel(BC_BRIGHTNESS_LEVEL, c.brightness), 0);
    EXPECT_EQ(mapped(), c.expected) << c.brightness << ", " << c.added;
  }
}

TEST_F(BrightnessContrast, StageHandsOnItsResult) {
  setUpRecords(2, 1, shippedJson());
  context.fetchAlgorithmType = TQISPFetchAGC;
  TQISPBCPipline stage(context);
  Samples image = {5, 9000};
  // There is no call of init_bc_handle here: the handle must take a level as soon as the stage
  // exists.
  EXPECT_EQ(setLevel(BC_BRIGHTNESS_LEVEL, 129), 0);

  EXPECT_EQ(run(stage, image.data()), 1);
  EXPECT_EQ(end.inputBuffer(), image_frame2);
  EXPECT_THAT(imageIn(image_frame2), ElementsAre(134, 9129));
  EXPECT_EQ(dumped("bc_input_0.bin"), image);
  EXPECT_EQ(moduleAt(Slot::bc), &bc_handle);

  destroy_bc_handle();
  EXPECT_EQ(run(stage, image.data()), 2);
}

}  // namespace
}  // namespace talov7::test
