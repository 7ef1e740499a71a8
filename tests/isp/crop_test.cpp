/*
 * Checks the cropping module on its own and as a stage of the chain, mostly with ramps, in which a
 * sample's value tells where it came from. The byte-format tests call the module directly on a
 * tiny source of 2 rows and 4 columns. The stage tests fill `raw_frame`, or pass a zoomed image
 * and map, and read what arrives at the end of the chain. The records must be set up before the
 * frame is filled, and the stage needs the module's handle to be set up.
 */
#include "talov7/isp/modules/crop.hpp"

#include "isp/fixture.hpp"
#include "isp/stages/crop_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ElementsAre;
using testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

/// The window of a frame whose samples are their own indexes.
Samples windowOfRamp(int frameWidth, int top, int left, int rows, int columns) {
  Samples window;
  for (int row = top; row < top + rows; ++row) {
    // The first sample is top * frameWidth + left: for a 260-wide frame, row 8 and column 2 it is
    // 2082.
    const Samples line = ramp(columns, row * frameWidth + left);
    window.insert(window.end(), line.begin(), line.end());
  }
  return window;
}

class Crop : public IspTest {
 protected:
  void setUpCamera() {
    // Despite their names, cropRowStartX is the window's top row and cropRowStartY its left
    // column. The frame has 53040 samples, so each index fits in 16 bits and is unique.
    context.configer.frameWidth = 260;
    context.configer.frameHeight = 204;
    context.configer.cropRowStartX = 8;
    context.configer.cropRowStartY = 2;
    setUpRecords(256, 192);
    fill(raw_frame, ramp(260 * 204));
  }

  /// What the module writes for a source of 2 rows and 4 columns; 0xEE where it writes nothing.
  static Bytes cropBytes(crop_priv_handle_t params, Bytes source, std::size_t outputSize) {
    params.source = {2, 4};
    Bytes output(outputSize, 0xEE);
    isp_module_handle_t handle;
    crop_init(&handle, 0, &params, &common_handle, reinterpret_cast<Y14*>(source.data()),
              reinterpret_cast<Y14*>(output.data()), nullptr, nullptr);
    EXPECT_EQ(crop_process(&handle, 0), 0);
    return output;
  }
};

TEST_F(Crop, SetUpReadsItsSectionAndParametersReachTheBlock) {
  setUpRecords(4, 4, R"({"crop": {"crop_v1": {"src_format": "SRC_FMT_BGR888", "start_row": 1.9,
                         "start_col": 2, "crop_row_size": 3, "crop_col_size": 4}}})");
  ASSERT_EQ(init_crop_handle(raw_frame, image_frame1), 0);
  // The section's numbers are 1 to 4 in the order of the ids, with the start row 1.9 cut to 1.
  for (std::uint32_t id = 0; id < 4; ++id)
    EXPECT_EQ(getParam<std::uint16_t>(crop_get_param, crop_handle, id), id + 1);
  EXPECT_EQ(getParam<std::uint8_t>(crop_get_param, crop_handle, 4), 4);

  setParam(crop_set_param, crop_handle, 4, std::uint32_t{0x0103});
  EXPECT_EQ(crop_priv_handle.src_format, SRC_FMT_RGB888);

  const Y14* first = crop_output_data;
  writeFile(context.configer.json_path, std::string("{"));
  ConsoleCapture console;
  EXPECT_EQ(init_crop_handle(raw_frame, image_frame1), -1);
  EXPECT_EQ(console.take(), "hello init crop!\nfail to read paarm from isp.json!\n");
  EXPECT_EQ(crop_output_data, first);
}

TEST_F(Crop, CutsEveryByteFormat) {
  Bytes frame(24);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = i;
  for (const src_format_t format : {SRC_FMT_YUV444, SRC_FMT_RGB888, SRC_FMT_BGR888}) {
    // A row has 4 * 3 = 12 bytes, so row 1, column 2 starts at byte 12 + 6 = 18.
    EXPECT_THAT(cropBytes({1, 2, 1, 2, format}, frame, 6), ElementsAre(18, 19, 20, 21, 22, 23));
  }
  // Pixels 5 and 6 belong to the pairs (8 9 10 11) and (12 13 14 15), whose colours are averaged.
  EXPECT_THAT(cropBytes({1, 1, 1, 2, SRC_FMT_YUV422}, frame, 4), ElementsAre(10, 11, 12, 13));
}

TEST_F(Crop, ReportsABadWindowOrFormatAndCopiesNothing) {
  // The source has 2 rows and 4 columns, so 1 + 2 rows and column 4 are out of reach. 65535 + 2
  // would wrap to 1 in 16 bits and look legal.
  const struct {
    crop_priv_handle_t params;
    const char* line;
  } cases[] = {
      {{1, 0, 2, 1}, "crop frame size is wrong"},
      {{0, 4, 1, 1}, "crop frame size is wrong"},
      {{65535, 0, 2, 1}, "crop frame size is wrong"},
      {{0, 0, 1, 1, static_cast<src_format_t>(5)}, "src format is invalid"},
      {{0, 0, 0, 0, SRC_FMT_YUV422}, "crop yuv422 data fail"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    EXPECT_EQ(cropBytes(c.params, Bytes(24), 4), Bytes(4, 0xEE));
    EXPECT_THAT(console.take(), HasSubstr(c.line));
  }
}

TEST_F(Crop, StageCutsTheImageWindowAndDumpsIt) {
  setUpCamera();
  context.fetchAlgorithmType = TQISPFetchRaw;
  context.fetchCount = 7;
  TQISPCropPipline stage(context);

  EXPECT_EQ(run(stage), 1);
  const Samples window = windowOfRamp(260, 8, 2, 192, 256);
  EXPECT_EQ(end.inputBuffer(), image_frame1);
  EXPECT_EQ(imageIn(image_frame1), window);
  EXPECT_EQ(dumped("raw_7.bin"), window);
  EXPECT_EQ(moduleAt(Slot::crop), &crop_handle);
}

TEST_F(Crop, StageEndsTheChainOnAnIllegalWindowOrWithoutASetUp) {
  setUpCamera();
  TQISPCropPipline stage(context);
  // Row 12 is the last legal one, since 12 + 192 = 204. 65536 + 8 would pass for row 8 if it were
  // narrowed to 16 bits before the check.
  for (const auto& [row, result] : {std::pair{12, 1}, {13, 2}, {-1, 2}, {65536 + 8, 2}}) {
    context.configer.cropRowStartX = row;
    EXPECT_EQ(run(stage), result) << row;
  }
  context.configer.cropRowStartX = 8;
  destroy_crop_handle();
  EXPECT_EQ(run(stage), 2);
  EXPECT_EQ(end.frames, 1);
}

TEST_F(Crop, AfterTheZoomItCutsTheMiddleOfImageAndMap) {
  setUpCamera();
  TQISPCropPipline stage(context);
  stage.setAfterZoom(true);
  Samples image = ramp(512 * 384);
  Samples map = ramp(512 * 384, 5);
  stage.setSolvedTempBuffer(map.data());

  context.zoomRate = 1.01F;
  EXPECT_EQ(run(stage, image.data()), 1);
  EXPECT_EQ(end.inputBuffer(), image.data());

  context.zoomRate = 2;
  EXPECT_EQ(run(stage, image.data()), 1);
  // The middle starts at row (384 − 192) / 2 = 96 and column (512 − 256) / 2 = 128. The map is cut
  // within its own buffer, and its offset of 5 tells it from the image.
  EXPECT_EQ(imageIn(end.inputBuffer()), windowOfRamp(512, 96, 128, 192, 256));
  EXPECT_EQ(imageIn(map.data()), windowOfRamp(512, 96, 128 + 5, 192, 256));
}

}  // namespace
}  // namespace talov7::test
