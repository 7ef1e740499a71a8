/*
 * Drives the temporal noise filter both through its stage and through the module functions
 * underneath, against results worked out by hand. Settings are rendered to JSON and handed to
 * `setUpRecords`; frames then pass one after another through a single stage, as each result
 * depends on the frame before. Most filter tests compare the path with kernels to the one without.
 * The module's state is global, so the fixture releases it after each test.
 */
#include "talov7/isp/modules/tnr.hpp"

#include "isp/random_samples.hpp"
#include "isp/stages/tnr_stage.hpp"
#include "platform/text.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::HasSubstr;

// The default of one weight on one pixel makes the mean equal to the pixel itself.
struct Window {
  int height = 1;
  int width = 1;
  Samples weights = {1};
};

// Tests fill this by position, so the order of the members matters. The zero default keeps nothing
// of the past.
struct Curve {
  double kmax = 0;
  double kmin = 0;
  int delta_max = 0;
  int delta_min = 0;
};

// With the defaults a frame passes unchanged, so a test sets just the members whose step it wants
// to see at work.
struct Settings {
  int threshold_diff = 0;
  double threshold_num_ratio = 1;
  Curve band, lowSmall, lowBig, highSmall, highPixel;
  Window small, big;
};

std::string toJson(const Curve& curve) {
  // A bare member without outer braces, because the band section places it beside its two
  // thresholds. The other users add the braces.
  return formatText(R"("iir_coef": {"kmax": %g, "kmin": %g, "delta_max": %d, "delta_min": %d})", curve.kmax,
                    curve.kmin, curve.delta_max, curve.delta_min);
}

std::string toJson(const char* name, const Window& window) {
  std::string list;
  for (const int weight : window.weights) list += formatText(list.empty() ? "%d" : ",%d", weight);
  // The size and the list are written independently of each other, so a test can describe a 3 by 3
  // window with two weights.
  return formatText(
      R"("%s_matrix_size": {"matrix_height": %d, "matrix_width": %d}, "weights_of_%s_matrix": [%s])", name,
      window.height, window.width, name, list.c_str());
}

std::string toJson(const Settings& s) {
  // The arguments must follow the order of the placeholders. The temporary strings live until the
  // end of the whole expression, which is long enough for their `c_str()`.
  return formatText(R"({"tnr": {"tnr_v2": {
      "temporal_horizontal_band_correction": {"threshold_diff": %d, "threshold_num_ratio": %g, %s},
      "temporal_pixel_correction": {%s, %s},
      "iir_coef_of_low_frequency_component": {
          "iir_coef_of_small_matrix_delta_when_low_frequency": {%s},
          "iir_coef_of_big_matrix_delta_when_low_frequency": {%s}},
      "iir_coef_of_high_frequency_component": {
          "iir_coef_of_small_matrix_delta_when_high_frequency": {%s},
          "iir_coef_of_pixel_delta_when_high_frequency": {%s}}}}})",
                    s.threshold_diff, s.threshold_num_ratio, toJson(s.band).c_str(),
                    toJson("small", s.small).c_str(), toJson("big", s.big).c_str(),
                    toJson(s.lowSmall).c_str(), toJson(s.lowBig).c_str(), toJson(s.highSmall).c_str(),
                    toJson(s.highPixel).c_str());
}

class Tnr : public IspTest {
 protected:
  // A test may have released the module itself, so this can be a second release.
  ~Tnr() override { destory_tnr_handle(); }

  /// What a new stage makes of these frames, which reach it in `image_frame2` as in the chain.
  std::vector<Samples> filter(const std::vector<Samples>& frames, bool withKernels) {
    // One stage serves all the frames of a call, since it carries the past from one to the next. A
    // new call starts again without a past.
    TQISPTNRPipline stage(context);
    stage.setUseGPU(withKernels);
    std::vector<Samples> results;
    for (const Samples& frame : frames) {
      fill(image_frame2, frame);
      EXPECT_EQ(run(stage, image_frame2), 1);
      results.push_back(imageIn(stage.outputBuffer()));
    }
    return results;
  }

  // The first frame has no past to blend with and must come out as it went in, even where it
  // exceeds the clamp.
  void expectSecondFrame(const Samples& first, const Samples& second, const Samples& expected) {
    EXPECT_EQ(filter({first, second}, true), std::vector({first, expected}));
    EXPECT_EQ(filter({first, second}, false), std::vector({first, expected}));
  }
};

TEST_F(Tnr, ACurveFallsInAStraightLineOrInAStep) {
  const auto at = [](IIR_COEF curve, std::uint16_t delta) {
    // No curve here yields -1, so a result that was not written would show.
    float result = -1;
    EXPECT_EQ(calculate_iir_coef(&curve, delta, &result), 0);
    return result;
  };
  // Between 2 and 6 the curve loses 0.5 over 4 counts: a change of 3 gives 0.75 − 0.5 × 1/4 =
  // 0.625. From delta_max on it stays at kmin.
  for (const auto& [delta, expected] :
       {std::pair(0, 0.75F), {2, 0.75F}, {3, 0.625F}, {6, 0.25F}, {65535, 0.25F}}) {
    EXPECT_EQ(at({0.75F, 0.25F, 6, 2}, delta), expected) << delta;
  }
  // Equal deltas leave no ramp to divide by: up to and including 4 the result is kmax, above it
  // kmin.
  EXPECT_EQ(at({0.75F, 0.25F, 4, 4}, 4), 0.75F);
  EXPECT_EQ(at({0.75F, 0.25F, 4, 4}, 5), 0.25F);
}

TEST_F(Tnr, AWindowRepeatsTheBorderAndStaysInsideItsList) {
  const Samples frame = {10, 20, 30, 40, 50, 60};
  // A point is given as column and row, but a window as height and width.
  const auto mean = [&](ImagePoint at, MatrixSize window, std::vector<std::uint8_t> weights) {
    std::uint16_t result = 999;
    EXPECT_EQ(using_matrix_to_filter_data(frame.data(), at, {3, 2}, weights.data(), window, &result), 0);
    return result;
  };
  EXPECT_EQ(mean({0, 0}, {3, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 30);  // (120 + 180 + 600 + 450) / 45
  EXPECT_EQ(mean({2, 1}, {1, 3}, {1, 0, 2}), 56);                    // (50 + 120) / 3
  // An even window reaches one further up and left than down and right: (10 + 20 + 40 + 50) / 4 =
  // 30.
  EXPECT_EQ(mean({1, 1}, {2, 2}, {1, 1, 1, 1}), 30);
  // Weights that add up to 0 give 0 instead of a division by it.
  EXPECT_EQ(mean({1, 1}, {1, 1}, {0}), 0);
}

TEST_F(Tnr, TheBandStepMovesWholeRowsThatAreMostlyStill) {
  // The pixel curves stay at zero, so the stage puts out what the band step made. A pixel is still
  // when it changed by less than 10, and three of four suffice for 0.75. In row 1 the change from
  // 100 to 110 is therefore one too many.
  setUpRecords(4, 3, toJson({.threshold_diff = 10, .threshold_num_ratio = 0.75, .band = {0.75, 0.25, 6, 2}}));
  const Samples first = {100, 100, 100, 100, 100, 100, 100, 100, 16383, 16383, 16383, 60000};
  const Samples second = {104, 104, 105, 900, 104, 104, 110, 900, 16381, 16381, 16381, 16383};
  // Row 0 changed by 4, so it keeps 0.5 of the past: its mean goes from 104 to 102. Row 1 has only two still
  // pixels. Row 2 keeps 0.75 and rises by 1, into the clamp.
  const Samples expected = {102, 102, 103, 898, 104, 104, 110, 900, 16382, 16382, 16382, 16383};
  expectSecondFrame(first, second, expected);

  // The same rows again, straight through the module's functions. Each row needs the three calls
  // in this order: the changes yield the coefficient and the averages, and these yield the
  // correction.
  fill(last_frame, first);
  fill(current_frame, second);
  Samples output(12);
  for (std::uint16_t row = 0; row < 3; ++row) {
    std::int16_t changes[4];
    RowAverages averages;
    calculate_row_diff_between_last_frame_and_current_frame(&tnr_priv_handle, row, {4, 3}, changes);
    calculate_iir_coef_and_row_average_according_height_diff(changes, &tnr_priv_handle, {4, 3}, row,
                                                             &averages);
    correct_temporal_horizontal_band_according_iir(&averages, &tnr_priv_handle, {4, 3}, row, output.data());
  }
  EXPECT_EQ(output, expected);
  // A row that was not mostly still has the coefficient 0 and is left as it is.
  EXPECT_THAT(std::vector(iir_row_array, iir_row_array + 3), testing::ElementsAre(0.5F, 0.0F, 0.75F));
}

TEST_F(Tnr, ThePixelStepBlendsEachComponentByItsMoreCautiousCurve) {
  // The smaller coefficient of each pair wins. In the middle the small mean changed by 12, so
  // lowSmall gives 1 − 12/16 = 0.25, while lowBig still gives 0.75 for a change of 4.
  setUpRecords(3, 1,
               toJson({.lowSmall = {1, 0, 16, 0},
                       .lowBig = {0.75, 0, 12, 4},
                       .highSmall = {0.5, 0.5, 1, 0},
                       .highPixel = {1, 0, 8, 0},
                       .big = {1, 3, {1, 1, 1}}}));
  // The big means become 104 throughout.
  // Outer pixels: low 0.75 × 100 + 0.25 × 104 = 101; high 0.5 × 0 + 0.5 × −4 = −2.
  // Middle: low 0.25 × 100 + 0.75 × 104 = 103; the detail changed by 8, so high is all of the new 8.
  expectSecondFrame({100, 100, 100}, {100, 112, 100}, {99, 111, 99});
}

TEST_F(Tnr, KernelsEqualTheModuleForAnySizeWindowAndCurve) {
  const Window windows[] = {
      {3, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
      {3, 3, {0, 0, 0, 2, 0, 4, 3, 0, 6}},
      {9, 11, randomSamples(99, 0, 255)},
      {5, 5, Samples(25, 255)},
      {5, 5, Samples(25, 1)},
      {7, 1, ramp(7)},
      {1, 1, {0}},
      // Unsound ones: even, a short list, a long list, and an absurd size.
      {2, 2, {1, 1, 1, 1}},
      {3, 3, {1, 1}},
      {1, 3, Samples(200, 1)},
      {65535, 65535, {1}},
  };
  // The second entry holds coefficients far outside 0 to 1, one of them beyond the range of a
  // float, curves that rise, and a delta_max below its delta_min. Both paths must agree even
  // there.
  const Settings curves[] = {
      {12, 0.3, {0.6, 0.1, 5, 0}, {0.7, 0, 9, 1}, {0.8, 0.1, 7, 2}, {0.9, 0.2, 12, 1}, {0.85, 0, 6, 0}},
      {65535,
       0,
       {1e38, -1e38, 9, 0},
       {1e300, -5, 9, 1},
       {1e38, 3, 0, 7},
       {-1e38, 1e38, 12, 1},
       {1e30, 0, 3, 3}},
      {0, 0},
      {9, -1e30},
      // Ramps of 15 counts, the longest that the kernels look up in a table, and one of 16, which is not.
      {9, 0.2, {0.5, 0, 4, 1}, {0.9, 0.1, 20, 5}, {0.8, 0, 15, 0}, {0.7, 0.2, 16, 1}, {0.6, 0.3, 17, 2}},
      {9, 0.2, {0.5, 0, 4, 1}, {0.9, 0.1, 20, 5}, {0.8, 0, 15, 0}, {0.7, 0.2, 17, 1}, {0.6, 0.3, 17, 2}},
      // Ramps of 7 counts, which fit in half a table, and one of 8, which does not.
      {9, 0.2, {0.5, 0, 4, 1}, {0.9, 0.1, 12, 5}, {0.8, 0, 7, 0}, {0.7, 0.2, 8, 1}, {0.6, 0.3, 9, 2}},
      {9, 0.2, {0.5, 0, 4, 1}, {0.9, 0.1, 12, 5}, {0.8, 0, 7, 0}, {0.7, 0.2, 8, 1}, {0.6, 0.3, 10, 2}},
  };
  // One pixel puts the windows almost wholly over the border, and a width of 67 is no multiple of
  // a power of two above 1.
  for (const auto& [width, height] : {std::pair(1, 1), {2, 5}, {67, 6}}) {
    for (std::size_t i = 0; i < std::size(windows); ++i) {
      for (Settings settings : curves) {
        settings.small = windows[i];
        // Taking the next window, and the first after the last, lets each one serve as the small
        // and as the big window.
        settings.big = windows[(i + 1) % std::size(windows)];
        setUpRecords(width, height, toJson(settings));
        const std::size_t count = imageSamples();
        // The first three frames differ by at most 23 counts, which keeps many changes on the
        // ramps. The last two bring jumps over the full range and saturation.
        const std::vector frames = {randomSamples(count, 5000, 5020, 1), randomSamples(count, 5000, 5020, 2),
                                    randomSamples(count, 5003, 5023, 3), randomSamples(count, 0, 65535),
                                    Samples(count, 65535)};
        // Stops at the first difference; size and settings in the message are enough to repeat the
        // case.
        ASSERT_EQ(filter(frames, true), filter(frames, false))
            << width << " × " << height << toJson(settings);
      }
    }
  }
}

TEST_F(Tnr, AWindowTooLargeForTheKernelsIsReportedAndStillSeesMotion) {
  const Curve curve = {0.75, 0, 8, 4};
  const Window large = {11, 11, Samples(121, 1)};
  setUpRecords(2, 1, toJson({0, 1, {}, curve, curve, curve, curve, large, large}));
  ConsoleCapture console;
  // The result rests on each pixel's own change: 4 counts give 0.75 × 100 + 0.25 × 104 = 101. The
  // 11 by 11 mean of the first pixel would be (6 × 104 + 5 × 900) / 11 = 465, and so large a
  // change would have given 104.
  EXPECT_EQ(filter({{100, 100}, {104, 900}}, true).back(), Samples({101, 900}));
  EXPECT_THAT(console.take(), HasSubstr("weights_of_big_matrix does not fit"));
  // The configured size survives in the module's parameters.
  EXPECT_EQ(tnr_priv_handle.pixel.big_matrix_size.width, 11);
}

TEST_F(Tnr, ParameterIdsMatchTheKeys) {
  // Each setting has its own id as its value, so a swapped pair of ids shows at once.
  setUpRecords(
      2, 2,
      toJson({1, 2, {3, 4, 5, 6}, {7, 8, 9, 10}, {11, 12, 13, 14}, {15, 16, 17, 18}, {19, 20, 21, 22}}));
  ASSERT_EQ(init_tnr_handle(image_frame1, image_frame2), 0);
  for (std::uint32_t id = 1; id <= 22; ++id) {
    // After the two thresholds come five curves of four ids, each with two floats before two
    // integers: 7 and 8 are floats, 9 and 10 are not.
    const bool isFloat = id == 2 || (id > 2 && (id - 3) % 4 < 2);
    EXPECT_EQ(isFloat ? getParam<float>(tnr_get_param, tnr_handle, id)
                      : getParam<std::uint16_t>(tnr_get_param, tnr_handle, id),
              id);
  }
  setParam(tnr_set_param, tnr_handle, 19, 0.5F);
  EXPECT_EQ(tnr_priv_handle.pixel.high_frequency_component_pixel_delta_delta_iir_coef.kmax, 0.5F);

  ConsoleCapture console;
  float value = 0;
  EXPECT_EQ(tnr_get_param(&tnr_handle, 0, &value), -1);
  EXPECT_THAT(console.take(),
              testing::AllOf(HasSubstr("param_id = 0\n"), HasSubstr("version is out of range!\n")));
  EXPECT_EQ(tnr_set_param(&tnr_handle, 23, &value), -1);
  EXPECT_THAT(console.take(), HasSubstr("param_id is out of range!\n"));
}

TEST_F(Tnr, Version0WeighsThePastByEachPixelsChange) {
  setUpRecords(3, 1);
  Samples previous = {1000, 1000, 1000};
  // The test owns the past frame, and the block just points to it.
  tnr_v0_priv_handle_t block = {.previous_frame = previous.data()};
  int frames = 0;
  isp_module_handle_t handle;
  tnr_init(
      &handle, 0, &block, &common_handle, image_frame1, image_frame2,
      [](void* n) { ++*static_cast<int*>(n); }, &frames);
  // Shares are parts of 65536, so these are 3/4 and 1/4. They hold up to a change of 10 and from
  // 30 on; a change of 20 lies halfway and gets 1/2.
  setParam(tnr_set_param, handle, 1, 49152U);
  setParam(tnr_set_param, handle, 2, 16384U);
  // Just the low 16 bits are kept, as the value read back shows.
  setParam(tnr_set_param, handle, 3, 0x10000U + 30);
  setParam<std::uint8_t>(tnr_set_param, handle, 4, 10);
  EXPECT_EQ(getParam<std::uint32_t>(tnr_get_param, handle, 3), 30U);
  EXPECT_EQ(getParam<std::uint16_t>(tnr_get_param, handle, 4), 10);

  // Shares of 3/4, 1/2 and 1/4. The two weights add up to just under 1, so a whole result falls by one.
  fill(image_frame1, {1008, 980, 1102});
  EXPECT_EQ(tnr_process(&handle), 0);
  EXPECT_EQ(imageIn(image_frame2), Samples({1001, 989, 1076}));
  // The result becomes the past of the next frame.
  EXPECT_EQ(previous, imageIn(image_frame2));
  EXPECT_EQ(frames, 1);

  // With both thresholds at 10 the ramp has no length, and the share is 0.
  block.upper_threshold = 10;
  EXPECT_EQ(tnr_k_cal(&block, 10), 0);
  EXPECT_EQ(tnr_k_cal(nullptr, 10), 65535);
}

TEST_F(Tnr, EveryStepAboveAFailedOneReportsIt) {
  setUpRecords(2, 2);
  ASSERT_EQ(init_tnr_handle(image_frame1, image_frame2), 0);
  // Taking the weights from a copy leaves the module's own pointer in place for the release.
  tnr_priv_handle_t block = tnr_priv_handle;
  block.pixel.weights_of_big_matrix = nullptr;
  ConsoleCapture console;
  EXPECT_EQ(tnr_process2(image_frame1, image_frame2, {2, 2}, &block), -1);
  EXPECT_THAT(console.take(),
              testing::ContainsRegex("data is NULL.*using_matrix_to_filter_data failed.*"
                                     "filter_frame_data failed.*use_matrix_filter_first_frame failed"));
  // A first frame that failed is not counted, so it does not pass for a past.
  EXPECT_EQ(block.frame_count, 0U);
}

TEST_F(Tnr, TheDumpStartsWithTheSecondFrameAndHoldsTheMeansThatWereUsed) {
  setUpRecords(2, 1, toJson({.big = {1, 3, {1, 1, 1}}}));
  context.fetchAlgorithmType = 1 << 14;
  filter({{30, 60}}, true);
  EXPECT_EQ(dumped("tnr_input_0.bin"), Samples());
  filter({{30, 60}, {90, 30}}, true);
  EXPECT_EQ(dumped("tnr_input_0.bin"), Samples({90, 30}));
  EXPECT_EQ(dumped("tnr_output_0.bin"), Samples({90, 30}));
  EXPECT_EQ(dumped("last_frame_filtered_data_of_small_matrix_0.bin"), Samples({30, 60}));
  // With the border repeated, (30 + 30 + 60) / 3 = 40 and (30 + 60 + 60) / 3 = 50. The small
  // window is a single pixel, so its means are the frames themselves.
  EXPECT_EQ(dumped("last_frame_filtered_data_of_big_matrix_0.bin"), Samples({40, 50}));
  EXPECT_EQ(dumped("current_frame_filtered_data_of_small_matrix_0.bin"), Samples({90, 30}));
  EXPECT_EQ(dumped("current_frame_filtered_data_of_big_matrix_0.bin"), Samples({70, 50}));
}

TEST_F(Tnr, TheChainStopsWithoutAConfigurationOrAfterTheRelease) {
  setUpRecords(2, 2, "not JSON");
  TQISPTNRPipline unconfigured(context);
  EXPECT_EQ(run(unconfigured, image_frame2), 2);

  setUpRecords(2, 2);
  TQISPTNRPipline stage(context);
  EXPECT_EQ(run(stage, image_frame2), 1);
  // The stage outlives the module here and has to notice on its next run that the module is gone.
  destory_tnr_handle();
  EXPECT_EQ(run(stage, image_frame2), 2);
}

}  // namespace
}  // namespace talov7::test
