/*
 * Checks how samples become pixels: bits 6 to 13 of a sample pick one of 256 table entries, which
 * is written as two or three bytes. One test drives the whole stage with its dumps, while coded()
 * sets up a handle of its own with a buffer and a callback counter for single rows. The last test
 * works on the global handle and on the shared white-hot table, which it changes and then puts
 * back.
 */
#include "talov7/isp/modules/pseudo_color.hpp"

#include "isp/fixture.hpp"
#include "isp/stages/pseudo_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ElementsAre;
using testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

class PseudoColor : public IspTest {
 protected:
  /// Codes a row of samples into a buffer of exactly `size` bytes; 0xEE where nothing is written.
  Bytes coded(pseudo_priv_handle_t params, Samples samples, std::size_t size) {
    setUpRecords(static_cast<int>(samples.size()), 1);
    Bytes output(size, 0xEE);
    isp_module_handle_t handle;
    // The callback gets the address of callbacks and counts there, so the count runs on over
    // several calls within a test.
    pseudo_color_init(
        &handle, 0, &params, &common_handle, samples.data(), reinterpret_cast<Y14*>(output.data()),
        [](void* count) { ++*static_cast<int*>(count); }, &callbacks);
    EXPECT_EQ(pseudo_color_process(&handle, 0), 0);
    return output;
  }

  int callbacks = 0;
};

TEST_F(PseudoColor, StageCodesGreyLevelsAndDumpsThem) {
  setUpRecords(7, 1);
  context.fetchAlgorithmType = TQISPFetchPseudo;
  TQISPPSEUDOPipline stage(context);
  // Pairs around the limits: 63 >> 6 is 0, 64 gives 1 and 200 gives 3. 16384 sets bit 14, which is
  // dropped, so it codes like 0.
  Samples image = {0, 63, 64, 200, 16383, 16384, 65535};
  const Samples picture = {0x8000, 0x8000, 0x8001, 0x8003, 0x80FF, 0x8000, 0x80FF};

  EXPECT_EQ(run(stage, image.data()), 1);
  EXPECT_EQ(stage.outputBuffer(), image_frame2);
  EXPECT_EQ(imageIn(image_frame2), picture);
  EXPECT_EQ(dumped("pseudo_input_0.bin"), image);
  EXPECT_EQ(dumped("pseudo_output_0.bin"), picture);
  EXPECT_EQ(moduleAt(Slot::pseudo), &pseudo_handle);

  setParam(pseudo_color_set_param, pseudo_handle, PSEUDO_COLOR_TYPE, 1U);
  EXPECT_EQ(run(stage, image.data()), 2) << "three bytes a pixel do not fit the frame buffer";
  EXPECT_EQ(imageIn(image_frame2), picture);
}

TEST_F(PseudoColor, CodesThroughAColourTableInBothLayouts) {
  // These pick the entries 32, 96 and, as bit 14 is dropped, 2.
  const Samples samples = {32 * 64, 96 * 64 + 63, 16384 + 128};
  EXPECT_THAT(coded({PSEUDO_COLOR_YUV422, 1, yuv_table.data()}, samples, 6),
              ElementsAre(32, 174, 83, 177, 3, 140));
  EXPECT_THAT(coded({PSEUDO_COLOR_THREE_BYTES, 1, yuv_table.data()}, samples, 9),
              ElementsAre(32, 190, 143, 83, 158, 211, 254, 123, 129));
}

TEST_F(PseudoColor, CallsBackAlsoWhenItCannotCode) {
  ConsoleCapture console;
  // Type 2 is neither layout. Processing still returns 0, which coded() checks, and the untouched
  // 0xEE bytes show that nothing was written.
  EXPECT_EQ(coded({static_cast<pseudo_color_type_t>(2), 1, yuv_table.data()}, {0}, 2), Bytes(2, 0xEE));
  EXPECT_THAT(console.take(), HasSubstr("pseudo color type is not valid"));
  EXPECT_EQ(coded({}, {0}, 2), Bytes(2, 0xEE));
  EXPECT_THAT(console.take(), HasSubstr("data is null"));
  EXPECT_EQ(callbacks, 2);
}

TEST_F(PseudoColor, TableIsCopiedByEntryCountAndNeverBeyondItsEnd) {
  setUpRecords(2, 1);
  init_pseudo_color_handle(image_frame1, image_frame2);
  const PseudoTable grey = yuv_table_white_hot;
  const std::uint32_t tooMany = 257;
  EXPECT_EQ(pseudo_color_set_param(&pseudo_handle, PSEUDO_COLOR_ENTRY_COUNT, &tooMany), -1);
  EXPECT_EQ(getParam<PseudoTable>(pseudo_color_get_param, pseudo_handle, PSEUDO_COLOR_TABLE), grey);

  setParam(pseudo_color_set_param, pseudo_handle, PSEUDO_COLOR_ENTRY_COUNT, 1U);
  setParam(pseudo_color_set_param, pseudo_handle, PSEUDO_COLOR_TABLE, std::array<std::uint8_t, 3>{9, 0, 28});
  // Entry 0 is now {9, 0, 28} and entry 1 still the grey {1, 128, 128}. The two pixels share their
  // colour: (0 + 128) / 2 = 64 goes to the first and (28 + 128) / 2 = 78 to the second.
  fill(image_frame1, {0, 64});
  EXPECT_EQ(pseudo_color_process(&pseudo_handle, 0), 0);
  EXPECT_THAT(imageIn(image_frame2), ElementsAre(64 << 8 | 9, 78 << 8 | 1));

  // Written straight into the block, past the check that refused 257 above. The copy has to stop
  // at the table's 256 entries, and it also restores entry 0.
  pseudo_priv_handle.entry_count = 100000;
  setParam(pseudo_color_set_param, pseudo_handle, PSEUDO_COLOR_TABLE, grey);
  EXPECT_EQ(yuv_table_white_hot, grey);
}

}  // namespace
}  // namespace talov7::test
