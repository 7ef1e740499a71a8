/*
 * Checks the three versions of the gain control, from the histogram through the cuts and the
 * clipping to the finished curve, and the pipeline stage around them. The tests share one scene of
 * five levels on 100 pixels, small enough for its curves to be worked out by hand. The module
 * keeps its state in globals: the handle, the parameters, the last curve and the two frame
 * buffers. Each test therefore sets up its records first and installs a version after that, and
 * tests that blend curves depend on the order and number of the frames they map.
 */
#include "talov7/isp/modules/agc.hpp"

#include <cmath>
#include <numeric>
#include <random>

#include "isp/core/samples.hpp"
#include "isp/core/state_lock.hpp"
#include "isp/fixture.hpp"
#include "isp/stages/agc_stage.hpp"
#include "talov7/isp/core/diagnostics.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

/// An image with so many pixels of each level.
Samples imageOf(std::initializer_list<std::pair<int, int>> counts) {
  Samples image;
  for (const auto& [count, level] : counts) image.insert(image.end(), count, level);
  return image;
}

class Agc : public IspTest {
 protected:
  // This lies above the 14-bit range, so it cannot be mistaken for a mapped level.
  static constexpr Y14 kUntouched = 0xEEEE;

  /// Its running sums are 5, 45, 55, 95 and 100.
  const Samples scene = imageOf({{5, 100}, {40, 1000}, {10, 1001}, {40, 1003}, {5, 9000}});

  void install(int (*init)(Y14*, Y14*), std::string_view json) {
    // The records come first because init reads its parameters from the JSON that they install.
    // Their 10 x 10 pixels match the 100 of the scene.
    setUpRecords(10, 10, json);
    ASSERT_EQ(init(image_frame1, image_frame2), 0);
  }

  static Samples map(const Samples& image) {
    fill(image_frame1, image);
    // The output is marked beforehand, so a frame that was not mapped can be told from one that
    // was. agc_process answers 0 for such a frame too, which makes the marks and the log the
    // evidence of a failure.
    fill(image_frame2, Samples(image.size(), kUntouched));
    EXPECT_EQ(agc_process(&agc_handle), 0);
    return imageIn(image_frame2);
  }

  /// What the five levels of the scene become.
  Samples mapScene() const {
    const Samples output = map(scene);
    // These are the positions at which the runs of equal pixels begin, that is, the running sums
    // before each level.
    return {output[0], output[5], output[45], output[55], output[95]};
  }
};

// The cuts are 1000 and 1002, and a bin counts at most 25.
constexpr char kVersion0[] = R"({"agc": {"agc_v1": {"discardRatio": 0.0625, "stepThdRatio": 0.25,
    "rangeGain": 700.9, "alphaRatio": 0, "offsetRatio": 0.5, "map_fresh_rate": -3}}})";

// The same, and a bin counts at least 6.
constexpr char kVersion1[] = R"({"agc": {"agc_v2": {"highDiscardRatio": 0.0625, "lowDiscardRatio": 0.0625,
    "maxStepThdRatio": 0.25, "minStepThdRatio": 0.0625, "maplowlimit": 0.25, "mapuplimit": 0.75,
    "rangeGain": 1000, "alphaRatio": 0, "offsetRatio": 0.5}}})";

TEST_F(Agc, TheHistogramCountsEveryLevelBelowTheTop) {
  // Images within 14 bits, and images with samples above them.
  for (const std::size_t top : {kY14Levels, std::size_t{20000}}) {
    for (const std::size_t count : {1, 2, 999, 1000}) {
      std::mt19937 random(static_cast<std::uint32_t>(count));
      Samples image(count);
      // About a third of the samples share level 9000, so equal samples often follow each other,
      // while the rest are spread out.
      for (Y14& sample : image) sample = static_cast<Y14>(random() % 3 == 0 ? 9000 : random() % top);
      std::vector<std::uint32_t> expected(kY14Levels);
      // Samples above 14 bits are counted as the top level, whose bin is then emptied, so neither
      // shows in the result.
      for (const Y14 sample : image) ++expected[std::min<Y14>(sample, kY14Max)];
      expected[kY14Max] = 0;
      // The bins start at 7, so the function has to clear them before it counts.
      std::vector<std::uint32_t> histogram(kY14Levels, 7);
      ASSERT_EQ(get_histogram(image.data(), static_cast<std::uint32_t>(count), histogram.data()), 0);
      EXPECT_EQ(histogram, expected) << count << " below " << top;
    }
  }
}

TEST_F(Agc, Version1sCurveBlendsEachLevelsShareOfTheCountsIntoTheLastCurve) {
  std::mt19937 random(5);
  const auto numbers = [&](std::uint32_t highest) {
    std::vector<std::uint32_t> values(kY14Levels);
    for (std::uint32_t& value : values) value = random() % highest;
    return values;
  };
  std::vector<std::uint32_t> counts = numbers(50);
  std::partial_sum(counts.begin(), counts.end(), counts.begin());
  // Counts as the cuts leave them: none below the low cut, and all of them from the high cut on.
  std::vector<std::uint32_t> cut = numbers(50);
  std::fill(cut.begin(), cut.begin() + 1000, 0);
  std::fill(cut.begin() + 3001, cut.end(), 0);
  std::partial_sum(cut.begin(), cut.end(), cut.begin());
  const agc_priv_handle_2_t params = {
      .maplowlimit = 0.25F, .mapuplimit = 0.75F, .rangeGain = 3, .alphaRatio = 0.375F, .offsetRatio = 0.5F};
  // Counts and curves within 31 bits, and beyond them.
  const std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> cases[] = {
      {counts, numbers(16384)},
      {cut, numbers(16384)},
      {numbers(UINT32_MAX), numbers(16384)},
      {counts, numbers(UINT32_MAX)},
  };
  for (const auto& [cumulative, last] : cases) {
    // The curve is both input and output: it goes in as the last frame's and comes out blended.
    std::vector<std::uint32_t> curve = last;
    // Both cuts travel in one word, with 1000 in the upper half and 3000 in the lower. Including
    // both ends, that makes 2001 levels.
    ASSERT_EQ(agc2_get_map(cumulative.data(), &params, 1000U << 16 | 3000U, curve.data()), 0);
    // 2001 levels of 3 each take up 6003 of the 8191.5 of the window, so half the rest lies below them.
    const float base = 0.25F * kY14Max + 1094.0F;
    for (std::size_t i = 0; i < kY14Levels; ++i) {
      // The share is computed in double and cut to a whole number before it meets the float base.
      // Another order or precision could change the last digit, and the comparison below is exact.
      const double rise = std::trunc(cumulative[i] * 6003.0 / cumulative[kY14Max]);
      const float fresh = std::max(std::trunc(base + static_cast<float>(rise)), 0.0F);
      const float blend = 0.375F * static_cast<float>(last[i]) + 0.625F * fresh;
      // The blend can exceed 32 bits in the cases with large numbers, where a plain cast would be
      // undefined.
      ASSERT_EQ(curve[i], truncateTo<std::uint32_t>(blend)) << i;
    }
  }
}

TEST_F(Agc, Version0EqualisesTheClippedHistogram) {
  // The gain of 700.9 counts as 700 for each of the 3 levels from 1000 to 1002, hence 2100. One
  // count is worth 2100 / 70 = 30 levels, so the first output is 7141.5 + 5 x 30, cut to 7291.
  install(init_agc_handle_1, kVersion0);
  // The clipped sums 5, 30, 40, 65 and 70 share 2100 levels, above half of the other 14283.
  EXPECT_THAT(mapScene(), ElementsAre(7291, 8041, 8341, 9091, 9241));
  // The request of 30000 levels is held to the full 16383, so the curve starts from 0: 5 / 70 x
  // 16383 gives 1170.
  setParam(agc_set_param, agc_handle, AGC1_RANGE_GAIN, 10000);
  EXPECT_THAT(mapScene(), ElementsAre(1170, 7021, 9361, 15212, 16383));
  EXPECT_EQ(getParam<int>(agc_get_param, agc_handle, 6), -3);
}

TEST_F(Agc, Version1SpreadsTheLevelsBetweenTheCutsOverItsWindow) {
  // Level 1002 is empty but lies between the cuts, so it counts as the minimum of 6 and lifts the
  // sum from 35 to 41. For level 1000 the rise is 25 / 41 x 3000, cut to 1829, and 6690.75 + 1829
  // gives 8519.
  install(init_agc_handle_2, kVersion1);
  // The clipped sums 25, 35 and 41 share 3000 levels above 4095.75 + 2595, and then all 8191 of the window.
  EXPECT_THAT(mapScene(), ElementsAre(6690, 8519, 9250, 9690, 9690));
  setParam(agc_set_param, agc_handle, AGC2_RANGE_GAIN, 5000);
  EXPECT_THAT(mapScene(), ElementsAre(4095, 9089, 11087, 12286, 12286));

  // The upper clip wins over the lower: 25, 55 and 85.
  setParam(agc_set_param, agc_handle, AGC2_MIN_STEP_THD_RATIO, 0.305F);
  EXPECT_THAT(mapScene(), ElementsAre(4095, 6504, 9395, 12286, 12286));
}

// A fresh install clears the last curve, so the first frame is blended with zeros: half of 7291 is
// 3645, and the next frame gives (3645 + 7291) / 2 = 5468. An alpha of 1 keeps the last curve
// unchanged.
TEST_F(Agc, TheCurveStartsAtZeroAndRemembersByAlpha) {
  install(init_agc_handle_1, kVersion0);
  setParam(agc_set_param, agc_handle, AGC1_ALPHA_RATIO, 0.5F);
  EXPECT_THAT(mapScene(), ElementsAre(3645, 4020, 4170, 4545, 4620));
  EXPECT_THAT(mapScene(), ElementsAre(5468, 6030, 6255, 6818, 6930));

  install(init_agc_handle_2, kVersion1);
  setParam(agc_set_param, agc_handle, AGC2_ALPHA_RATIO, 0.75F);
  EXPECT_EQ(mapScene()[1], 2129);
  EXPECT_EQ(mapScene()[1], 3726);
  setParam(agc_set_param, agc_handle, AGC2_ALPHA_RATIO, 1.0F);
  EXPECT_EQ(mapScene()[1], 3726);
}

TEST_F(Agc, FindsTheCutsAtTheEndsOfTheHistogram) {
  install(init_agc_handle_1, kVersion0);
  // Turns on the module's log, the only place where this test can see the cuts. The line names the
  // high cut before the low one.
  set_algorithm_log_mask(static_cast<int>(Algorithm::agc), 1);
  const std::pair<Samples, const char*> cases[] = {
      {imageOf({{50, 0}, {50, 700}}), "get_limit 699,1\n"},
      {imageOf({{95, 0}, {5, 700}}), "get_limit 16383,0\n"},
      {imageOf({{6, 255}, {88, 256}, {6, 16382}}), "get_limit 16381,256\n"},
      {imageOf({{90, 700}, {10, 16383}}), "get_limit 16382,700\n"},
      {imageOf({{100, 16383}}), "get_limit 0,0\n"},
  };
  for (const auto& [image, line] : cases) {
    ConsoleCapture console;
    map(image);
    EXPECT_THAT(console.take(), HasSubstr(line));
  }
}

TEST_F(Agc, AFrameWithoutARangeKeepsTheCurveOrTheOutput) {
  install(init_agc_handle_2, kVersion1);
  mapScene();
  // The new frame has no range of its own, so its levels 1000 and 1001 go through the curve that
  // the scene left behind.
  EXPECT_EQ(map(imageOf({{50, 1000}, {50, 1001}})), imageOf({{50, 8519}, {50, 9250}})) << "The cuts meet.";

  ConsoleCapture console;
  EXPECT_THAT(map(Samples(100, 1000)), Each(kUntouched));
  EXPECT_THAT(console.take(), HasSubstr("error source image"));

  // The two samples above 14 bits are mapped like the top level, and each of them writes a log
  // line.
  EXPECT_THAT(map(imageOf({{98, 16383}, {1, 16384}, {1, 65535}})), Each(9690));
  EXPECT_THAT(console.take(), testing::MatchesRegex("([^\n]*\\*input_data over limit\n){2}"));
}

// The module leaves its output as it was when it cannot map a frame, and what its output buffer holds then
// belongs to another stage or frame. The stage hands on the frame that it was given, and a frame that fails
// later finds that one in both frame buffers.
TEST_F(Agc, TheStageHandsOnAFrameThatItCannotMapAsItCame) {
  std::string noBrightCut = kVersion1;
  // The first match is the ratio of the bright end; the dark end keeps its 0.0625.
  noBrightCut.replace(noBrightCut.find("0.0625"), 6, "0");
  const struct {
    const char* name;
    // Null keeps the version that the stage installs by itself.
    int (*init)(Y14*, Y14*);
    std::string json;
    Samples frame;
  } cases[] = {
      {"no bright end may be cut", nullptr, noBrightCut, scene},
      {"one level", nullptr, kVersion1, Samples(100, 1000)},
      {"one level, version 0", init_agc_handle_1, kVersion0, Samples(100, 1000)},
  };
  for (const auto& c : cases) {
    setUpRecords(10, 10, c.json);
    TQISPAGCPipline stage(context);
    if (c.init != nullptr) {
      // This runs after the stage is built, since building it installs version 1, which version 0
      // then has to replace.
      ASSERT_EQ(c.init(image_frame1, image_frame2), 0);
    }
    Samples input = c.frame;
    // The marks make sure that the frame found later was put there by this run and is not left
    // over from the set-up.
    fill(image_frame1, Samples(100, kUntouched));
    fill(image_frame2, Samples(100, kUntouched));
    ConsoleCapture console;
    EXPECT_EQ(run(stage, input.data()), 1) << c.name;
    EXPECT_THAT(console.take(), HasSubstr("error source image")) << c.name;
    EXPECT_EQ(imageIn(end.inputBuffer()), c.frame) << c.name;

    // A stage after it that fails puts the images back where the stages used to copy them.
    class Failing final : public TQISPPipline {
     public:
      explicit Failing(StageContext& context) : TQISPPipline(context, "Failing") {}
      Outcome work() override { return Outcome::failed; }
    } after(context);
    stage.setNextObject(&after);
    {
      // The stage is driven directly here instead of through the run helper, so the test holds the
      // state lock itself around the buffer and the run.
      const StateLock lock;
      stage.setInputBuffer(input.data());
      EXPECT_EQ(stage.run(), 2) << c.name;
    }
    EXPECT_EQ(imageIn(image_frame1), c.frame) << c.name;
    EXPECT_EQ(imageIn(image_frame2), c.frame) << c.name;
  }
}

TEST_F(Agc, PresetsDependOnTheVersion) {
  ConsoleCapture console;
  // Version 0 refuses a level through the debug hook, yet whatever the log flag says; version 1 as an error.
  const auto refusal = [](const char* kind) {
    return testing::MatchesRegex(std::string("librozid ") + kind +
                                 R"( \[agc\.cpp:[0-9]+/agc_set_level\] level is not exist
)");
  };
  install(init_agc_handle_1, kVersion0);
  setParam(agc_set_param, agc_handle, AGC1_LEVEL, 2);
  // Empties the capture, so that the next match sees the refusal alone.
  console.take();
  EXPECT_EQ(agc_set_level(&agc_handle, 3), -1);
  EXPECT_THAT(console.take(), refusal("debug"));
  EXPECT_EQ(getParam<int>(agc_get_param, agc_handle, AGC1_LEVEL), 2);
  EXPECT_EQ(agc_priv_handle_1.rangeGain, 700);

  install(init_agc_handle_2, kVersion1);
  setParam(agc_set_param, agc_handle, AGC2_LEVEL, 1);
  console.take();
  EXPECT_EQ(agc_set_level(&agc_handle, 3), -1);
  EXPECT_THAT(console.take(), refusal("error"));
  // Level 1 sets these ratios to 20 but leaves the two window limits of the JSON. The refused
  // level 3 must not have changed any of them.
  for (const auto& [id, value] :
       {std::pair{1, 20.0}, {2, 20}, {3, 20}, {4, 20}, {5, 0.25}, {6, 0.75}, {8, 20}, {9, 20}}) {
    EXPECT_EQ(getParam<float>(agc_get_param, agc_handle, id), value) << id;
  }
  EXPECT_EQ(agc_priv_handle_2.rangeGain, 20);

  // Such ratios drive every conversion out of its range.
  setParam(agc_set_param, agc_handle, AGC2_LOW_DISCARD_RATIO, 0.0625F);
  setParam(agc_set_param, agc_handle, AGC2_HIGH_DISCARD_RATIO, 0.0625F);
  // An alpha of 20 weighs the last curve twentyfold, so its values can outgrow 32 bits within a
  // few frames. What is checked is that processing still answers 0.
  for (int frame = 0; frame < 20; ++frame) mapScene();

  // An empty JSON object is enough for version 3. It has no presets, so agc_set_level refuses,
  // while the level parameter merely stores what it is given.
  install(init_agc_handle_3, "{}");
  EXPECT_EQ(agc_set_level(&agc_handle, 0), -1);
  setParam(agc_set_param, agc_handle, AGC3_LEVEL, 7);
  EXPECT_EQ(agc_priv_handle_3.level, 7);
  EXPECT_EQ(agc_priv_handle_3.grey_control, TURN_ON_GREY_CONTROL_MODE);
}

TEST_F(Agc, StageRunsVersion1AndEndsTheChainWithoutASetUp) {
  setUpRecords(10, 10, kVersion1);
  // This choice makes the stage write the two dumps that are read back below.
  context.fetchAlgorithmType = TQISPFetchAGC;
  Samples input = scene;
  TQISPAGCPipline stage(context);
  EXPECT_EQ(moduleAt(Slot::agc), &agc_handle);

  // The file is broken only after the stage has installed version 1. The failed init must leave
  // that version in place, as the following run shows.
  writeFile(context.configer.json_path, std::string("{"));
  EXPECT_EQ(init_agc_handle_3(image_frame1, image_frame2), -1);
  EXPECT_EQ(run(stage, input.data()), 1);
  // The last two levels of the scene lie above the high cut and share one output, hence 45 pixels.
  const Samples expected = imageOf({{5, 6690}, {40, 8519}, {10, 9250}, {45, 9690}});
  EXPECT_EQ(imageIn(end.inputBuffer()), expected);
  EXPECT_EQ(dumped("agc_input_0.bin"), scene);
  EXPECT_EQ(dumped("agc_output_0.bin"), expected);

  destroy_agc_handle();
  // With the old module destroyed and the JSON still broken, this stage has no module to run.
  TQISPAGCPipline unconfigured(context);
  EXPECT_EQ(run(unconfigured, input.data()), 2);
  EXPECT_EQ(agc_set_level(&agc_handle, 0), -1);
}

/// The areas are 1000 to 1001 and 1002 to 1003, with 100 and 400 output levels and the clipped bins 25, 15
/// and 2, 30. The linear map has 300 levels, from 8050 on.
class Agc3 : public Agc {
 protected:
  Agc3() {
    // The arrays are longer than the module's own, and frame_index is not zero, so the parameter
    // test can see that the surplus and the index are ignored.
    install(init_agc_handle_3, R"({"agc": {"agc_v3": {
      "grey_control": "TURN_ON_GREY_CONTROL_MODE", "border": "BORDER_V2", "platform_type": "FIXED_PLATFORM",
      "dp_control": "DP_FIXED_MODE", "weight_piecewise": [2, 4, 8, 16, 32, 64, 255, 9],
      "weight_value": [1, 2, 3, 4, 5, 6, 7, 200, 9, 9], "down_sample": {"gap_row": 1, "gap_col": 1},
      "area_of_interest": {"start_row": 0, "start_col": 0, "end_row": 10, "end_col": 10},
      "demarcation_point_value": {"demarcation_point": 8000, "percentage_of_demarcation_point": 32768,
        "percentage_of_low_throw_point": 4096, "percentage_of_high_throw_point": 61440,
        "percentage_of_linear_map_begin_point": 4096, "percentage_of_linear_map_end_point": 61440},
      "statistical_function": {"weight_of_line": 64},
      "platform_value": {"high_platform_value_of_low_temperature": 25, "low_platform_value_of_low_temperature": 15,
        "vacant_platform_value_of_low_temperature": 5, "high_platform_value_of_high_temperature": 30,
        "low_platform_value_of_high_temperature": 12, "vacant_platform_value_of_high_temperature": 2,
        "lower_limit_of_low_platform_value": 3, "upper_limit_of_low_platform_value": 50,
        "lower_limit_of_high_platform_value": 20, "upper_limit_of_high_platform_value": 120,
        "ratio_between_high_and_low_platform_value_of_low_temperature": 128,
        "ratio_between_high_and_low_platform_value_of_high_temperature": 64,
        "ratio_between_vacant_and_low_platform_value": 63},
      "gain": {"gain_max_of_low_temperature": 400, "gain_max_of_high_temperature": 800},
      "map_interval_size": {"dark_saturation": 100, "bright_saturation": 83, "bos": 128},
      "time_noise_reduction": {"infinite_impulse_response_of_steady_state": 16384,
        "infinite_impulse_response_of_dynamic_state": 49152, "threshold_of_infinite_impulse_response": 11,
        "infinite_impulse_response_of_demarcation_point": 129},
      "greyscale_number_threshold": 6, "threshold_between_newdp_and_lastdp": 500, "frame_index": 9}}})");
    // Without detail every pixel has the smallest weight, 1, so the histogram counts plain pixels.
    std::fill_n(common_handle.detail_data, 100, 0);
  }

  // A reference to the module's own parameters: what a test assigns here takes effect at once,
  // without agc_set_param and its checks.
  agc_priv_handle_3_t& params = agc_priv_handle_3;
};

TEST_F(Agc3, ParametersHaveTheirIdsAndWidths) {
  const std::uint32_t expected[] = {
      0, 0,  1,  0,   0,   0,  1,  1,   0,   0,   10, 10,  8000,  4096,  61440, 4096, 61440, 32768, 64, 0,
      3, 50, 20, 120, 128, 64, 63, 400, 800, 100, 83, 128, 16384, 49152, 0,     11,   129,   6,     500};
  for (std::uint32_t id = 0; id < std::size(expected); ++id) {
    // The ids differ in width: 32 bits for 0 to 5 and 32 to 34, 8 bits for 6 and 7, and 16 bits
    // for the others.
    const int bits = id < 6 || (id >= 32 && id <= 34) ? 32 : (id < 8 ? 8 : 16);
    // All bits start set, so a write that is too wide or too narrow shows. The 16-bit 8000 of id
    // 12 must leave 0xFFFFFFFFFFFF1F40, which presumes that the low byte comes first.
    std::uint64_t value = UINT64_MAX;
    ASSERT_EQ(agc_get_param(&agc_handle, id, &value), 0);
    EXPECT_EQ(value, UINT64_MAX << bits | expected[id]) << id;
  }
  // Seven of the eight limits and eight of the ten weights in the JSON are kept.
  EXPECT_THAT(params.weight_piecewise, ElementsAre(2, 4, 8, 16, 32, 64, 255));
  EXPECT_THAT(params.weight_value, ElementsAre(1, 2, 3, 4, 5, 6, 7, 200));
  EXPECT_EQ(params.frame_index, 0);
}

TEST_F(Agc3, MapsAFrameThroughTwoIntervalsOrOne) {
  // A quarter of the line 7950, 8050, 8150, 8350, and three of the curve 7900, 7962, 8000, 8400.
  EXPECT_THAT(mapScene(), ElementsAre(7912, 7984, 8037, 8387, 8387));
  EXPECT_EQ(params.vacant_flatform_value_calculate_status, USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE);

  // With the border's bins the sums are 5, 30, 45, 77 and 82, which share 300 levels from 7950 on.
  params.grey_control = TURN_OFF_GREY_CONTROL_MODE;
  params.border = BORDER_V1;
  params.weight_of_line = 0;
  params.greyscale_number_threshold = 7;
  // One interval now serves the whole frame: level 1000 gets 7950 + 30 / 82 x 300, cut to 8059.
  EXPECT_THAT(mapScene(), ElementsAre(7968, 8059, 8114, 8231, 8249));
  EXPECT_EQ(params.vacant_flatform_value_calculate_status, USE_LOW_FLATFORM_VALUE_AS_VACANT_FLATFORM_VALUE);

  // Each interval ends where the output range does.
  params.grey_control = TURN_ON_GREY_CONTROL_MODE;
  params.border = BORDER_V2;
  params.gain_max_of_low_temperature = params.gain_max_of_high_temperature = 65535;
  // The cold interval runs from 100 to 8000 and the warm one from there to 16300. Level 1000 gets
  // 100 + 25 / 40 x 7900 = 5037. The line still has no weight, as set above.
  EXPECT_THAT(mapScene(), ElementsAre(100, 5037, 8000, 16300, 16300));
  EXPECT_EQ(params.total_size, 16200);
}

TEST_F(Agc3, TheHistogramWeighsTheBaseLayerByItsDetail) {
  // The magnitude of the detail selects the weight, and a limit belongs to the next step up: 3
  // weighs 2, but 4 weighs 3. The values sit on both sides of the limits 2, 4, 64 and 255.
  const int details[] = {1, -2, 3, 4, -63, 64, 254, -255, -32768};
  Samples image(100, 500);
  for (std::size_t i = 0; i < std::size(details); ++i) {
    common_handle.detail_data[i] = details[i];
    // Adds the detail so that the base layer, image minus detail, is 600 + i. For the last value
    // the 16-bit sum wraps, and the subtraction wraps it back to 608.
    image[i] = 600 + i + details[i];
  }
  map(image);
  EXPECT_THAT(Samples(image_hist + 600, image_hist + 609), ElementsAre(1, 2, 2, 3, 6, 7, 7, 200, 200));
  // 91 pixels of weight 1 and nine whose weights add up to 428. The average below ignores the
  // weights.
  EXPECT_EQ(params.tot, 91 + 428);
  EXPECT_EQ(params.average_current_frame, (91 * 500 + 9 * 604) / 100);

  std::fill_n(common_handle.detail_data, 100, 300);
  // 65535 - 300 is still above 14 bits, so every pixel goes to the top bin. Their weights come to
  // 20000, which a bin holds only up to 16383.
  map(Samples(100, 65535));
  EXPECT_EQ(image_hist[16383], 16383) << "100 weights of 200 fill the last bin.";
}

TEST_F(Agc3, TheAreaAndItsStepsStayInsideTheImageAndTheBaseLayer) {
  const struct {
    int gapRow, gapCol, top, left, bottom, right, counted, average;
  } cases[] = {
      {2, 3, 1, 2, 6, 9, 9, 35},       {0, 0, 0, 0, 10, 10, 100, 49}, {1, 1, 8, 5, 65535, 65535, 10, 92},
      {255, 255, 0, 0, 10, 10, 1, 49}, {1, 1, 7, 0, 3, 10, 0, 0},     {1, 1, 0, 500, 10, 600, 0, 0},
  };
  // The first case visits rows 1, 3, 5 and columns 2, 5, 8, nine pixels with a mean of 35. A step
  // of 0 works like 1, an end past the image is cut to it, and an area that ends before it starts
  // counts nothing.
  for (const auto& c : cases) {
    std::tie(params.gap_row, params.gap_col, params.start_row, params.start_col, params.end_row,
             params.end_col) = std::tie(c.gapRow, c.gapCol, c.top, c.left, c.bottom, c.right);
    map(ramp(100));
    EXPECT_EQ(params.tot, c.counted);
    EXPECT_EQ(params.average_current_frame, c.average);
    EXPECT_EQ(params.dynamic_map_demarcation_point_of_low_temperature == 0, c.counted == 0);
  }
  setUpRecords(512, 200);
  init_agc_handle_3(image_frame1, image_frame2);
  params.start_col = 0;
  params.end_row = 200;
  map(ramp(512 * 200));
  // Of the 49152 values, the 32769 from 16383 up fall into the top bin, which stops at 16383. The
  // total is therefore 32766.
  EXPECT_EQ(params.tot, 96 * 512 - (2 * 16384 + 1) + 16383) << "96 rows, of which a full bin hides some.";
}

TEST_F(Agc3, DynamicPlatformsFollowTheClippedCounts) {
  const struct {
    grey_control_t control;
    std::uint64_t size, coldSize, warmSize;
    std::vector<int> platforms;
  } cases[] = {
      // 4000 × 8 × 64 / 100 / 256 = 80; the warm area's 180 is above three quarters of its largest bin.
      {TURN_ON_GREY_CONTROL_MODE, 0, 100, 50, {80, 40, 9, 75, 18, 4}},
      {TURN_ON_GREY_CONTROL_MODE, 0, 10, 0, {120, 50, 12, 20, 5, 1}},
      // 13000 × 8 × 4 / 20 / 256 = 81.
      {TURN_OFF_GREY_CONTROL_MODE, 20, 0, 0, {81, 40, 9, 81, 20, 4}},
  };
  params.platform_type = DYNAMIC_PLATFORM;
  params.vacant_flatform_value_calculate_status = USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE;
  params.total_pr1 = 4000;
  params.total_pr2 = 9000;
  params.gain_max_of_low_temperature = 8;
  params.gain_max_of_high_temperature = 4;
  params.maximum_count_of_low_temperature_area = 200;
  params.maximum_count_of_high_temperature_area = 101;
  // Each lower value follows from the one above it: 80 x 128 / 256 = 40, and 40 x 63 / 256 = 9.
  // Limits apply on the way: in the second case the cold platform stops at 120 and its half, 60,
  // at 50. An area of size 0 gets the lower limit of 20 instead of a division by zero.
  for (const auto& c : cases) {
    std::tie(params.grey_control, params.total_size, params.size_of_low_temperature_area,
             params.size_of_high_temperature_area) = std::tie(c.control, c.size, c.coldSize, c.warmSize);
    ASSERT_EQ(calculate_adaptive_histogram_plantform_value(&params), 0);
    EXPECT_THAT(c.platforms, ElementsAre(params.high_platform_value_of_low_temperature,
                                         params.low_platform_value_of_low_temperature,
                                         params.vacant_platform_value_of_low_temperature,
                                         params.high_platform_value_of_high_temperature,
                                         params.low_platform_value_of_high_temperature,
                                         params.vacant_platform_value_of_high_temperature));
  }
  // The vacant platform now equals the low one, which is 20 from the third case.
  params.vacant_flatform_value_calculate_status = USE_LOW_FLATFORM_VALUE_AS_VACANT_FLATFORM_VALUE;
  calculate_adaptive_histogram_plantform_value(&params);
  EXPECT_EQ(params.vacant_platform_value_of_high_temperature, 20);
}

TEST_F(Agc3, FromFrame7OnTheLastCurveIsShiftedAndBlendedIn) {
  // Without the line, level 1001 lands on the demarcation point, so the third output shows
  // directly where the curve has moved.
  params.weight_of_line = 0;
  for (int frame = 0; frame < 6; ++frame) mapScene();
  params.demarcation_point = 4000;
  // The seventh frame still takes the new curve as it is. The next one blends: its weight of 16384
  // out of 65536 is a quarter, and 0.25 x 8000 + 0.75 x 4000 = 5000.
  EXPECT_EQ(mapScene()[2], 4000);
  params.demarcation_point = 8000;
  EXPECT_EQ(mapScene()[2], 5000);

  for (const auto& [change, first, middle, last] :
       {std::tuple{5, 2, 1002, 16383}, {-5, 0, 998, 16381}, {50000, 16383, 16383, 16383}}) {
    // With a last curve that maps each level to itself, the shift can be read off: half the change
    // of the average, cut towards zero, so 5 gives 2. The result is kept between 0 and 16383.
    std::copy_n(ramp(kY14Levels).begin(), kY14Levels, map_function_of_last_frame);
    params.average_current_frame = params.average_last_frame + change;
    ASSERT_EQ(calculate_map_function(&params), 0);
    const Y14* shifted = modified_map_function_of_last_frame;
    EXPECT_THAT((Samples{shifted[0], shifted[1000], shifted[16383]}), ElementsAre(first, middle, last));
  }
}

TEST_F(Agc3, TheNewCurveWeighsMoreWhileTheAverageMovesPastTheThreshold) {
  const struct {
    int threshold, change;
    std::uint32_t weight;
  } cases[] = {{11, 11, 16384}, {11, 12, 49152}, {11, -50, 16384}, {-11, -11, 16384}, {-11, -12, 49152}};
  // The level carries on from case to case, so there is no jump between them that would disturb
  // the changes in the ring.
  int level = 5000;
  for (const auto& c : cases) {
    params.threshold_of_infinite_impulse_response = c.threshold;
    // The ring holds 16 changes, and learns of each one frame late.
    for (int frame = 0; frame < 17; ++frame) map(Samples(100, level += c.change));
    // The larger weight needs a change beyond the threshold in the threshold's own direction: 12
    // passes 11 and -12 passes -11, but -50 does not pass 11.
    EXPECT_EQ(params.avrg_FIR, c.change);
    EXPECT_EQ(params.infinite_impulse_response, c.weight) << c.change;
  }
}

TEST_F(Agc3, TheDemarcationPointMovesButStaysInTheOutputRange) {
  const struct {
    dp_control_t control;
    int point, coldSize, warmSize, weight, expected;
  } cases[] = {
      {DP_FIXED_MODE, 8000, 100, 400, 256, 8000},
      {DP_HIGH_TEMP_MODE, 8000, 100, 400, 256, 7762},    // 500 × 7800 / 16383 = 238 down.
      {DP_HIGH_TEMP_MODE, 8000, 7700, 9000, 128, 7900},  // Halfway to the cold area's 7800.
      {DP_HIGH_TEMP_MODE, 8000, 1000, 8000, 256, 7500},  // No further than the step.
      {DP_HIGH_TEMP_MODE, 8000, 7901, 400, 256, 8000},
      {DP_LOW_TEMP_MODE, 8000, 100, 400, 256, 7759},    // 500 × 7900 / 16383 = 241 down.
      {DP_LOW_TEMP_MODE, 8000, 100, 12000, 256, 8500},  // The warm area needs more than there is.
      {DP_LOW_TEMP_MODE, 1000, 900, 7000, 256, 100},    // 4002 down would pass the dark end.
      {DP_HIGH_TEMP_MODE, 8000, 1000, 8000, 65535, 100},
  };
  // The spare room sets the move: in the first high-temperature case the cold side has 8000 - 100
  // = 7900 levels and uses 100, which leaves 7800. At 7901 it has none to spare and the point
  // stays. A weight of 256 applies the whole move and 128 half of it.
  for (const auto& c : cases) {
    std::tie(params.dp_control, params.demarcation_point, params.size_of_low_temperature_area,
             params.size_of_high_temperature_area, params.infinite_impulse_response_of_demarcation_point) =
        std::tie(c.control, c.point, c.coldSize, c.warmSize, c.weight);
    ASSERT_EQ(modify_demarcation_point_according_dp_control(&params), 0);
    EXPECT_EQ(params.demarcation_point, c.expected);
  }
}

TEST_F(Agc3, AModeThatDoesNotExistEndsTheFrame) {
  // Each pattern names two messages, that of the function that found the bad mode and that of its
  // caller. The vacant status is paired with the dynamic platform, since it is that calculation
  // which reads it.
  const std::tuple<agc3_param_t, platform_type_t, const char*> cases[] = {
      {AGC3_PLATFORM_TYPE, FIXED_PLATFORM, "platform_type_t is wrong.*hisogram_plantform_value failed"},
      {AGC3_GREY_CONTROL, DYNAMIC_PLATFORM, "grey control mode is wrong.*update_plantform_value failed"},
      {AGC3_GREY_CONTROL, FIXED_PLATFORM, "grey_control is wrong.*calculate_map_function failed"},
      {AGC3_VACANT_STATUS, DYNAMIC_PLATFORM, "status is wrong.*update_vacant_platform_value failed"},
      {AGC3_DP_CONTROL, FIXED_PLATFORM, "dp control type is wrong.*according_dp_control failed"},
  };
  const agc_priv_handle_3_t sound = params;
  for (const auto& [id, platform, lines] : cases) {
    // Starts again from the sound parameters, so that a case has one bad mode and not those of the
    // cases before it.
    params = sound;
    params.platform_type = platform;
    setParam(agc_set_param, agc_handle, id, 3);
    ConsoleCapture console;
    EXPECT_THAT(mapScene(), Each(kUntouched));
    EXPECT_THAT(console.take(), testing::ContainsRegex(lines));
    // A frame that fails is not counted, so it does not bring the blending of curves any closer.
    EXPECT_EQ(params.frame_index, 0);
  }
}

TEST_F(Agc3, SurvivesExtremeParametersAndForgetsTheDetailLayerAtTheEnd) {
  const agc_priv_handle_3_t sound = params;
  for (std::uint32_t id = AGC3_GAP_ROW; id <= AGC3_DEMARCATION_STEP_THRESHOLD; ++id) {
    // Zero and all ones are the ends of an unsigned parameter, and all ones reads as -1 where it
    // is signed.
    for (const std::uint32_t value : {0U, UINT32_MAX}) {
      params = sound;
      params.platform_type = DYNAMIC_PLATFORM;
      params.dp_control = value == 0 ? DP_LOW_TEMP_MODE : DP_HIGH_TEMP_MODE;
      // From 6 on, the first frame is the last to be mapped without history and the second one
      // blends, so both paths meet the extreme value. An index of 8 shows that both frames were
      // completed.
      params.frame_index = 6;
      setParam(agc_set_param, agc_handle, id, value);
      map(ramp(100, 0, 661));
      map(scene);
      EXPECT_EQ(params.frame_index, 8) << id;
    }
  }
  destroy_agc_handle();
  EXPECT_EQ(params.detail_data, nullptr);
}

}  // namespace
}  // namespace talov7::test
