/*
 * Checks the bilinear zoom against numbers worked out by hand and against `interpolated`, a plain
 * reference in double precision. The module runs on handles of its own, on the global one, inside
 * its stage, and finally chained to the crop. The stage takes its power from `context.zoomRate`,
 * so the tests change that between runs instead of the configuration.
 */
#include "talov7/isp/modules/zoom.hpp"

#include <cmath>

#include "isp/fixture.hpp"
#include "isp/random_samples.hpp"
#include "isp/stages/crop_stage.hpp"
#include "isp/stages/zoom_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ElementsAre;
using testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

/// The bilinear rule, pixel by pixel.
Samples interpolated(const Samples& source, int rows, int columns, double x, double y) {
  // Rows and columns count from 1. Anything past the last one is 0, which is why the right and
  // lower edges fade out.
  const auto padded = [&](int row, int column) {
    return row <= rows && column <= columns ? source[(row - 1) * columns + column - 1] : 0;
  };
  Samples result;
  // The size is truncated: a power of 1.3F is slightly below 1.3, so 40 columns become 51 and not
  // 52.
  for (int i = 0; i < static_cast<int>(rows * y); ++i) {
    for (int j = 0; j < static_cast<int>(columns * x); ++j) {
      const double sy = i / y + 1, sx = j / x + 1;
      const int y0 = static_cast<int>(sy), x0 = static_cast<int>(sx);
      const double fy = sy - y0, fx = sx - x0;
      // The order of the four products is part of the rule. Rounding differs with the order, and
      // the cast then drops the fraction, so another order can end one count lower.
      result.push_back(static_cast<std::uint16_t>(
          (1 - fy) * fx * padded(y0, x0 + 1) + (1 - fy) * (1 - fx) * padded(y0, x0) +
          fy * (1 - fx) * padded(y0 + 1, x0) + fy * fx * padded(y0 + 1, x0 + 1)));
    }
  }
  return result;
}

class Zoom : public IspTest {
 protected:
  /// Zooms a frame in place, in a buffer of exactly `size` values.
  template <typename Vector>
  static Vector zoomed(zoom_priv_handle_t params, Vector frame, std::size_t size) {
    // Input and output share the buffer, so the module must not lose samples that it has yet to
    // read.
    frame.resize(size);
    auto* buffer = reinterpret_cast<Y14*>(frame.data());
    isp_module_handle_t handle;
    zoom_init(&handle, 0, &params, &common_handle, buffer, buffer, nullptr, nullptr);
    EXPECT_EQ(zoom_process(&handle, 0), 0);
    return frame;
  }

  static Samples output(std::size_t count) {
    return {common_handle.zoom_output_data, common_handle.zoom_output_data + count};
  }
};

TEST_F(Zoom, TruncatesAndFadesIntoTheZeroBorder) {
  EXPECT_THAT(zoomed({2, 2, SRC_FMT_Y14, 2, 2}, Samples{100, 201, 300, 403}, 16),
              ElementsAre(100, 150, 201, 100, 200, 251, 302, 151, 300, 351, 403, 201, 150, 175, 201, 100));
  // Height comes before width in the parameters, so these are two rows of one pixel. Each fades
  // towards 0 and not towards the other: 65535 / 2 gives 32767.
  EXPECT_THAT(zoomed({2, 1, SRC_FMT_Y14, 2, 1}, Samples{65535, 8}, 4), ElementsAre(65535, 32767, 8, 4));
}

TEST_F(Zoom, IsExactAtAnyPower) {
  setUpRecords(150, 11);
  init_zoom_handle(image_frame1, common_handle.zoom_output_data);
  // A flat frame shows a sum in another order, which truncates to one less in other places.
  for (const Samples& frame : {randomSamples(1650, 0, 65535), Samples(1650, 4799)}) {
    fill(image_frame1, frame);
    for (const auto& [x, y] :
         {std::pair{1.02F, 1.02F}, {1.5F, 3.3F}, {3.7F, 0.4F}, {0.3F, 3.0F}, {4.0F, 4.0F}}) {
      // The module reads its parameters on each run, so replacing the block is enough for a new
      // power.
      zoom_priv_handle = {x, y, SRC_FMT_Y14, 11, 150};
      EXPECT_EQ(zoom_process(&zoom_handle, 0), 0);
      const Samples expected = interpolated(frame, 11, 150, x, y);
      EXPECT_EQ(output(expected.size()), expected) << x << " by " << y;
    }
  }
}

TEST_F(Zoom, KeepsTheChannelsOfByteFormatsApart) {
  for (const src_format_t format : {SRC_FMT_YUV444, SRC_FMT_RGB888, SRC_FMT_BGR888}) {
    // Each channel blends with its own kind: 10 and 21 give 15, 100 and 200 give 150, 255 and 0
    // give 127.
    EXPECT_THAT(zoomed({2, 1, format, 1, 2}, Bytes{10, 100, 255, 21, 200, 0}, 12),
                ElementsAre(10, 100, 255, 15, 150, 127, 21, 200, 0, 10, 100, 0));
  }
  // An output pair shares the mean of its colours: in the second pair 100 and the faded 50 give
  // 75, and 200 and 100 give 150.
  EXPECT_THAT(zoomed({2, 1, SRC_FMT_YUV422, 1, 2}, Bytes{10, 100, 20, 200}, 8),
              ElementsAre(10, 100, 15, 200, 20, 75, 10, 150));

  ConsoleCapture console;
  // An unknown format is reported and leaves the frame alone, though the call still returns 0.
  EXPECT_THAT(zoomed({2, 1, static_cast<src_format_t>(5), 1, 1}, Samples{8}, 2), ElementsAre(8, 0));
  EXPECT_THAT(console.take(), HasSubstr("src format is invalid"));
}

TEST_F(Zoom, RefusesWhatWouldOverflowItsBuffers) {
  setUpRecords(4, 4);
  init_zoom_handle(image_frame1, common_handle.zoom_output_data);
  fill(image_frame1, Samples(16, 9));
  // A power of 4 is the limit, as 4.25 would need 17 × 16 = 272 values where 256 fit. NAN fails
  // every ordered comparison, so a test for "too large" alone would let it through. The last two
  // cases claim more input than the frame buffer has.
  const zoom_priv_handle_t cases[] = {
      {4.25F, 4, SRC_FMT_Y14, 4, 4},    {-1, 1, SRC_FMT_Y14, 4, 4},    {1, NAN, SRC_FMT_Y14, 4, 4},
      {INFINITY, 0, SRC_FMT_Y14, 4, 4}, {16385, 1, SRC_FMT_Y14, 4, 4}, {1, 1, SRC_FMT_Y14, 5, 4},
      {1, 1, SRC_FMT_RGB888, 4, 4},
  };
  for (const zoom_priv_handle_t& params : cases) {
    zoom_priv_handle = params;
    EXPECT_EQ(zoom_process(&zoom_handle, 0), -1) << &params - cases;
  }
  // The input is all nines, so a zero everywhere proves that nothing was written.
  EXPECT_EQ(output(256), Samples(256));
}

TEST_F(Zoom, StageZoomsAsY14WhateverTheFileSays) {
  setUpRecords(2, 1, R"({"zoom": {"zoom_v1": {"src_format": "SRC_FMT_RGB888",
                         "x_magnification_power": 1.5, "y_magnification_power": 99}}})");
  TQISPZoomPipline stage(context);
  EXPECT_EQ(moduleAt(Slot::zoom), &zoom_handle);
  // The module keeps the powers from the file, even 99, but the stage goes by the zoom rate.
  EXPECT_EQ(getParam<float>(zoom_get_param, zoom_handle, 0), 1.5F);
  EXPECT_EQ(getParam<float>(zoom_get_param, zoom_handle, 1), 99.0F);
  EXPECT_EQ(getParam<std::uint8_t>(zoom_get_param, zoom_handle, 2), 3);
  fill(image_frame1, {1000, 2000});

  // A rate this close to 1, or one that is no number, skips the zoom and hands on the input buffer
  // itself.
  for (const float rate : {1.009F, NAN}) {
    context.zoomRate = rate;
    EXPECT_EQ(run(stage, image_frame1), 1);
    EXPECT_EQ(end.inputBuffer(), image_frame1);
  }
  context.zoomRate = 2;
  EXPECT_EQ(run(stage), 1);
  EXPECT_EQ(end.inputBuffer(), common_handle.zoom_output_data);
  EXPECT_THAT(output(8), ElementsAre(1000, 1500, 2000, 1000, 500, 750, 1000, 500));
  // The image that the stage is handed, not what its module's own buffer holds.
  Samples handed = {1000, 2000};
  fill(image_frame1, {7, 7});
  EXPECT_EQ(run(stage, handed.data()), 1);
  EXPECT_THAT(output(8), ElementsAre(1000, 1500, 2000, 1000, 500, 750, 1000, 500));
  // Zooming another image must not leave the module pointing at it.
  EXPECT_EQ(zoom_handle.input_data, image_frame1);

  context.zoomRate = 5;
  EXPECT_EQ(run(stage), 2);
  // A valid rate again, so that the next refusal can come only from the release.
  context.zoomRate = 2;
  destroy_zoom_handle();
  EXPECT_EQ(run(stage), 2);
}

TEST_F(Zoom, ImageAndMapMoveAlikeThroughZoomAndCrop) {
  setUpRecords(40, 30, shippedJson());
  TQISPZoomPipline zoom(context);
  TQISPCropPipline crop(context);
  crop.setAfterZoom(true);
  // Starting the zoom is enough: it runs the crop, which delivers to `end`.
  zoom.setNextObject(&crop);
  crop.setNextObject(&end);
  const Samples image = randomSamples(1200, 0, 16383, 1);
  const Samples temperatures = randomSamples(1200, 4000, 9000, 2);

  // At 1.3 the zoomed sides come out one longer in single precision than in double.
  const struct {
    float rate;
    // The offsets are half the surplus, rounded down: 51 − 40 = 11 columns give 5, and 38 − 30 = 8
    // rows give 4.
    int columns, top, left;
  } cases[] = {{1.3F, 51, 4, 5}, {2, 80, 15, 20}, {4, 160, 45, 60}};
  for (const auto& c : cases) {
    const auto middleOf = [&c](const Samples& frame) {
      const Samples whole = interpolated(frame, 30, 40, c.rate, c.rate);
      Samples middle;
      for (int i = 0; i < 1200; ++i) middle.push_back(whole[(c.top + i / 40) * c.columns + c.left + i % 40]);
      return middle;
    };
    Samples map = temperatures;
    // The map is zoomed in place, and a power of 4 on both sides needs 16 times the values.
    map.resize(16 * map.size());
    zoom.setSolvedTempBuffer(map.data());
    crop.setSolvedTempBuffer(map.data());
    fill(image_frame1, image);
    context.zoomRate = c.rate;

    EXPECT_EQ(zoom.run(), 1);
    EXPECT_EQ(imageIn(end.inputBuffer()), middleOf(image)) << c.rate;
    // After the crop the map is back to the frame's size, at the start of its buffer.
    EXPECT_EQ(imageIn(map.data()), middleOf(temperatures)) << c.rate;
  }
}

}  // namespace
}  // namespace talov7::test
