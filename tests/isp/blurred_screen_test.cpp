/*
 * Checks the detector that calls a frame blurred unless some big block of it is smooth. Each big
 * block is split into small ones, whose standard deviations are averaged and compared with a
 * threshold. The fixture draws chessboards of known deviation on a frame of 16 by 8, which holds
 * two big blocks of 8, and runs them through the stage. The block copy beneath the detector is
 * tested on its own at the end.
 */
#include "talov7/isp/modules/blurred_screen.hpp"

#include "isp/fixture.hpp"
#include "isp/stages/blurred_screen_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;

class BlurredScreen : public IspTest {
 protected:
  BlurredScreen() {
    setUpRecords(16, 8, R"({"blurred_screen": {"blurred_screen_v1": {"single_part_threshold": 10,
        "chunk_method": {"big_interval_length": 8, "small_interval_length": 4}}}})");
    // Built here and not as a plain member, because the records must be set up before the stage.
    stage.emplace(context);
  }

  /// A chessboard of this standard deviation in the columns before `flatFrom`.
  bool isBlurred(int deviation, int flatFrom = 16) {
    for (int i = 0; i < 16 * 8; ++i) {
      // The width is even, so this parity is that of row plus column. Samples lie equally often
      // above and below 8000, which makes the standard deviation exactly the given one.
      const int sign = (i / 16 + i) % 2 == 0 ? 1 : -1;
      image_frame2[i] = 8000 + (i % 16 < flatFrom ? sign * deviation : 0);
    }
    EXPECT_EQ(run(*stage, image_frame2), 1);
    EXPECT_EQ(end.inputBuffer(), image_frame2);
    return stage->blurredScreenChecked();
  }

  std::optional<TQISPBlurredScreenPipline> stage;
};

TEST_F(BlurredScreen, OneSmoothBigBlockClearsTheFrame) {
  EXPECT_FALSE(stage->blurredScreenChecked());
  EXPECT_TRUE(isBlurred(10));
  EXPECT_FALSE(isBlurred(9));
  EXPECT_FALSE(isBlurred(500, 8));
  // The right big block averages (20 + 0) / 2 = 10, which reaches the threshold; 19 gives 9.5 and
  // clears the frame.
  EXPECT_TRUE(isBlurred(20, 12)) << "small blocks of 20 and 0";
  EXPECT_FALSE(isBlurred(19, 12));

  // With differences limited to 1000 no deviation can reach 1001, so even this coarse board counts
  // as smooth.
  blurred_screen_priv_handle.single_part_threshold = 1001;
  EXPECT_FALSE(isBlurred(5000)) << "differences count up to 1000";
}

TEST_F(BlurredScreen, LengthsThatDoNotFitExamineLess) {
  // One examined block of a flat frame would clear it, so true means that none was examined. The
  // lengths are written straight into the handle because the setters refuse such values.
  for (const auto& [big, small] : {std::pair{0, 4}, {9, 3}, {8, 0}, {8, 9}, {65535, 65535}}) {
    blurred_screen_priv_handle.big_interval_length = big;
    blurred_screen_priv_handle.small_interval_length = small;
    EXPECT_TRUE(isBlurred(0)) << big << ", " << small;
  }
  blurred_screen_priv_handle = {6, 2, 10};
  EXPECT_TRUE(isBlurred(10, 12)) << "the last four columns are in no block";
}

// The rows build on each other: a small length of 8 is refused because the big one has just become
// 4.
TEST_F(BlurredScreen, SettersTakeOnlyLengthsThatDivide) {
  const struct {
    std::uint32_t id;
    std::uint16_t value;
    int result;
  } cases[] = {{0, 16, -1}, {0, 0, -1}, {0, 4, 0}, {1, 8, -1}, {1, 0, -1}, {1, 2, 0}, {2, 7, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(blurred_screen_set_param(&blurred_screen_handle, c.id, &c.value), c.result);
    const auto held = getParam<std::uint16_t>(blurred_screen_get_param, blurred_screen_handle, c.id);
    // This works because no refused value equals the one already held.
    EXPECT_EQ(held == c.value, c.result == 0) << c.id << ": " << c.value;
  }
}

TEST_F(BlurredScreen, ARefusedCheckIsReportedAndStoresNothing) {
  ConsoleCapture console;
  EXPECT_EQ(blurred_screen_process(&blurred_screen_handle, 0, nullptr), 0);
  EXPECT_THAT(console.take(), testing::EndsWith("/determine_current_screen_status] data is NULL\n"));

  // A copy, so that the wrong version does not stay in the global handle.
  isp_module_handle_t handle = blurred_screen_handle;
  handle.version = 1;
  std::int32_t result = 7;
  EXPECT_EQ(blurred_screen_process(&handle, 0, &result), -1);
  EXPECT_THAT(console.take(), testing::EndsWith("/determine_current_screen_status] version is not valid\n"));
  EXPECT_EQ(result, 7);
}

TEST(IntervalData, CopiesABlockThatLiesInsideItsSource) {
  const std::int16_t source[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const BlockSource size = {5, 2};
  std::int16_t block[4] = {};
  // The position counts blocks, not samples: column 1 with length 2 starts at sample 2, and the
  // next row lies 5 further on, at 7. Column 2 would need samples 4 and 5 of a row that ends at 4.
  BlockPosition position = {0, 1};
  EXPECT_EQ(get_interval_data(&position, &size, source, 2, block), 0);
  EXPECT_THAT(block, testing::ElementsAre(2, 3, 7, 8));
  position.column = 2;
  EXPECT_EQ(get_interval_data(&position, &size, source, 2, block), -1);
}

}  // namespace
}  // namespace talov7::test
