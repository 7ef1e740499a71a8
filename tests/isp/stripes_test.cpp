/*
 * Checks the row and column stripe correction, which shifts each line by the mean of its small
 * differences from neighbouring lines. `setUp` writes the parameters as JSON, initialises the
 * module of the tested axis and builds its stage; `correct` then sends one frame through either
 * the kernels or the module. Images are written with stripes along rows and transposed on the way
 * in and out for columns, so both axes share the expected values. Module and stage keep state
 * between frames, so a test that needs a fresh start calls `setUp` again.
 */
#include <memory>

#include "isp/random_samples.hpp"
#include "isp/stages/hbc_stage.hpp"
#include "isp/stages/vbc_stage.hpp"
#include "platform/text.hpp"
#include "talov7/isp/modules/hbc.hpp"
#include "talov7/isp/modules/vbc.hpp"

namespace talov7::test {
namespace {

using namespace isp;

TEST(ExactMean, EqualsTheDivisionAroundEveryMultiple) {
  for (const std::uint32_t count : {1U, 2U, 3U, 7U, 16U, 25U, 255U, 257U, 25500U, 32768U, 65534U}) {
    const ExactMean mean(count);
    // Sums of at most 32768 samples also have the signed way.
    const bool small = count <= 32768;
    for (std::uint32_t quotient = 1; quotient <= 65535; ++quotient) {
      // The truncated quotient changes exactly between these two sums, so an inexact reciprocal
      // would show here first. The largest product, 65535 × 65534, still fits 32 bits, and 65535 ×
      // 32768 stays below 2³¹ for the signed way.
      for (const std::uint32_t sum : {quotient * count, quotient * count - 1}) {
        ASSERT_EQ(mean(sum), sum / count) << count;
        if (small) {
          ASSERT_EQ(mean.ofSmallSum(sum), sum / count) << count;
        }
      }
    }
  }
}

/// Every case is written for rows, and runs transposed for columns.
class Stripes : public IspTest, public testing::WithParamInterface<Axis> {
 protected:
  ~Stripes() override { rows_ ? destroy_hbc_handle() : destroy_vbc_handle(); }

  void setUp(int length, int lines, stripe_params_t params) {
    const std::string json = formatText(
        R"({"%s": {"%s_v1": {"medium_filter_num": %d, "threshold_diff": %d, "threshold_num": %d,
            "frame_step_num": %d, "interlace_num": %d}}})",
        name_.c_str(), name_.c_str(), params.medium_filter_num, params.threshold_diff, params.threshold_num,
        params.frame_step_num, params.interlace_num);
    // `length` is the number of samples in a line and `lines` their count, so for columns the two
    // change places as width and height.
    setUpRecords(rows_ ? length : lines, rows_ ? lines : length, json);
    ASSERT_EQ((rows_ ? init_hbc_handle : init_vbc_handle)(image_frame1, image_frame2), 0);
    if (rows_) {
      stage_ = std::make_unique<TQISPHBCPipline>(context);
    } else {
      stage_ = std::make_unique<TQISPVBCPipline>(context);
    }
  }

  /// Runs the stage in place on `image_frame2`, as the chain does.
  Samples correct(const Samples& lines, bool withKernels) {
    stage_->setUseGPU(withKernels);
    // For columns the height of the records is the line length, which is the width of the image as
    // the test wrote it. On the way back the records' width describes the transposed image.
    fill(image_frame2, turned(lines, common_handle.height));
    EXPECT_EQ(run(*stage_, image_frame2), 1);
    return turned(imageIn(end.inputBuffer()), common_handle.width);
  }

  // Transposes an image of the given width for columns and returns it as it is for rows. With
  // width 3, {1, 2, 3, 4, 5, 6} becomes {1, 4, 2, 5, 3, 6}, which is 2 wide.
  Samples turned(const Samples& image, std::size_t width) const {
    if (rows_) return image;
    Samples result(image.size());
    for (std::size_t i = 0; i < image.size(); ++i)
      result[i % width * (image.size() / width) + i / width] = image[i];
    return result;
  }

  // `name_` is computed from `rows_`, so `rows_` has to be declared first.
  const bool rows_ = GetParam() == Axis::rows;
  const std::string name_ = rows_ ? "hbc" : "vbc";
  std::unique_ptr<StripeStage> stage_;
};

INSTANTIATE_TEST_SUITE_P(, Stripes, testing::Values(Axis::rows, Axis::columns),
                         [](const auto& axis) { return axis.param == Axis::rows ? "Rows" : "Columns"; });

TEST_P(Stripes, WorkedOffsets) {
  struct Case {
    const char* what;
    stripe_params_t params;
    Samples in;
    Samples out;
  };
  // With a reach of 1 the differences are {6, 7, 400}, {-6, -7, -400} and {5, 7, 400}.
  const Samples striped = {100, 100, 100, 106, 107, 500, 101, 100, 100};
  // In the first case 6 and 7 are within the threshold of 7 and 400 is not, so the first line
  // moves by 13 / 2 = 6 and the second by −13 / 2 = −6. In the third case nothing counts although
  // `threshold_num` is 0, so no mean may be taken over zero differences. In the last case the
  // first line has −2 and −10, moves by −6, and 2 − 6 wraps to 65532.
  const Case cases[] = {
      {"an edge does not count, and means truncate",
       {1, 7, 2},
       striped,
       {106, 106, 106, 100, 101, 494, 107, 106, 106}},
      {"too few small differences", {1, 7, 3}, striped, striped},
      {"no small difference at all", {1, 4, 0}, striped, striped},
      {"without neighbours a difference is minus the pixel, and sums wrap",
       {0, 10, 1},
       {2, 10, 11, 50, 50, 50, 4, 50, 50},
       {65532, 4, 5, 50, 50, 50, 0, 46, 46}},
  };
  for (const Case& c : cases) {
    setUp(3, 3, c.params);
    EXPECT_EQ(correct(c.in, true), c.out) << c.what;
    EXPECT_EQ(correct(c.in, false), c.out) << c.what;
  }
}

TEST_P(Stripes, KernelsEqualTheModuleForAnySizeReachAndSamples) {
  for (const auto& [length, lines] : {std::pair(1, 1), {1, 9}, {9, 1}, {70, 37}, {37, 70}}) {
    // The reaches run from no neighbours to far more than any image has lines, so the window must
    // be cut at the borders.
    for (const std::uint16_t reach : {0, 1, 4, 20, 65535}) {
      for (const auto& [highest, threshold] : {std::pair<int, std::uint16_t>(40, 9), {65535, 65535}}) {
        setUp(length, lines, {reach, threshold, 1});
        const Samples image = randomSamples(length * lines, 0, highest);
        ASSERT_EQ(correct(image, true), correct(image, false))
            << length << " × " << lines << ", reach " << reach;
      }
    }
  }
}

TEST_P(Stripes, BetweenCalibrationsTheModuleKeepsItsOffsetsAndTheKernelsPassTheFrame) {
  const Samples striped = {10, 14};
  const Samples flat = {50, 50};
  for (const bool withKernels : {true, false}) {
    // With a frame step of 1 every second frame calibrates. The first frame passes, and the second
    // finds the differences 4 and −4 and swaps the lines' values. On the third the module still
    // adds 4 and −4 to the flat frame, and the fourth calibrates anew to 0.
    setUp(1, 2, {.medium_filter_num = 1, .threshold_diff = 9, .frame_step_num = 1});
    EXPECT_EQ(correct(striped, withKernels), striped);
    EXPECT_EQ(correct(striped, withKernels), Samples({14, 10}));
    EXPECT_EQ(correct(flat, withKernels), withKernels ? flat : Samples({54, 46}));
    EXPECT_EQ(correct(flat, withKernels), flat);

    setUp(1, 2, {.medium_filter_num = 1, .threshold_diff = 9, .frame_step_num = 255});
    for (int frame = 0; frame < 300; ++frame) ASSERT_EQ(correct(striped, withKernels), striped);
  }
}

TEST_P(Stripes, TheModulesSamplingCarriesOnAcrossLinesAndFrames) {
  // With an `interlace_num` of 2 every third pixel is sampled, and the count runs on: samples 3,
  // 6, 9 and 12 of the three frames are pixel 3, then pixel 2, then pixels 1 and 4. Their
  // differences are −3, 5, 3 and −5, and a line without a sample in a frame stays as it is.
  setUp(2, 2, {.medium_filter_num = 1, .threshold_diff = 9, .interlace_num = 2});
  const Samples image = {10, 20, 13, 25};
  EXPECT_EQ(correct(image, false), Samples({10, 20, 10, 22}));  // Pixel 3.
  EXPECT_EQ(correct(image, false), Samples({15, 25, 13, 25}));  // Pixel 2.
  EXPECT_EQ(correct(image, false), Samples({13, 23, 8, 20}));   // Pixels 1 and 4.
}

TEST_P(Stripes, ParameterIdsMatchTheKeys) {
  // The five values are 10 plus the id expected to read them, so two swapped ids would be noticed.
  setUp(2, 2, {11, 12, 13, 14, 15});
  isp_module_handle_t& handle = rows_ ? hbc_handle : vbc_handle;
  const auto get = rows_ ? hbc_get_param : vbc_get_param;
  for (std::uint16_t id = 1; id <= 5; ++id) {
    EXPECT_EQ(getParam<std::uint16_t>(get, handle, id), 10 + id);
    setParam(rows_ ? hbc_set_param : vbc_set_param, handle, id, id);
    EXPECT_EQ(getParam<std::uint16_t>(get, handle, id), id);
  }
  EXPECT_EQ(getParam<std::uint32_t>(get, handle, 0), 0U);
}

TEST_P(Stripes, TheDumpShowsTheFrameBeforeItWasCorrectedInPlace) {
  setUp(1, 2, {1, 9});
  context.fetchAlgorithmType = rows_ ? 1 << 13 : 1 << 12;
  context.fetchCount = 3;
  correct({10, 14}, true);
  // The output overwrites the input buffer, so the input dump is right only if it is taken before
  // the correction.
  EXPECT_EQ(dumped(name_ + "_input_3.bin"), Samples({10, 14}));
  EXPECT_EQ(dumped(name_ + "_output_3.bin"), Samples({14, 10}));
}

TEST_P(Stripes, TheChainStopsWithoutTheModuleOrWithFramesOfAnotherSize) {
  setUp(2, 2, {1, 9});
  rows_ ? destroy_hbc_handle() : destroy_vbc_handle();
  // The module path needs the handle that was just destroyed. The kernel path below is stopped by
  // records that grew to 8 × 8 after the stage was built for 2 × 2.
  stage_->setUseGPU(false);
  EXPECT_EQ(run(*stage_, image_frame2), 2);

  stage_->setUseGPU(true);
  setUpRecords(8, 8);
  EXPECT_EQ(run(*stage_, image_frame2), 2);
}

}  // namespace
}  // namespace talov7::test
