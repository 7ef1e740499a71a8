/*
 * Runs images through detail extraction, and detail values through the enhancement that adds them
 * back, and compares both with plain reference computations. Extraction leaves its result in
 * common_handle.detail_data, which the enhancement stage reads, so the tests inspect or fill that
 * shared buffer directly. The records have to be built before a stage runs. The scalar coefficient
 * function is tested on worked values and then serves as the reference for whole frames.
 */
#include <cmath>

#include "isp/core/samples.hpp"
#include "isp/random_samples.hpp"
#include "isp/stages/dde_stage.hpp"
#include "isp/stages/detail_extract_stage.hpp"
#include "platform/text.hpp"
#include "talov7/ir/vadozaess.hpp"
#include "talov7/isp/modules/dde.hpp"
#include "talov7/isp/modules/detail_extract.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::Each;
using testing::ElementsAre;
using Details = std::vector<std::int16_t>;

class DetailExtract : public IspTest {
 protected:
  void configure(int width, int height, int size, double sigma) {
    setUpRecords(
        width, height,
        formatText(R"({"detail_extract": {"detail_extract_v1": {"size": %d, "sigma": %g}}})", size, sigma));
  }

  // The image comes in by value, so its address and contents can be checked after the run. A
  // result of 1 must pass that same buffer on; with another result the stage must have no output.
  Details extract(Samples image, bool withKernel, int result = 1) {
    TQISPDetailExtractPipline stage(context);
    stage.setUseGPU(withKernel);
    std::fill_n(common_handle.detail_data, image.size(), 77);
    const Samples before = image;
    EXPECT_EQ(run(stage, image.data()), result);
    EXPECT_EQ(stage.outputBuffer(), result == 1 ? image.data() : nullptr);
    EXPECT_EQ(image, before);
    return {common_handle.detail_data, common_handle.detail_data + image.size()};
  }

  /// The definition, one window at a time.
  static Details slowDetail(const Samples& image, int side, float sigma) {
    std::vector<float> weights(side * side);
    std::vector<float*> rows;
    for (int row = 0; row < side; ++row) rows.push_back(&weights[row * side]);
    vadozaess::get_gau_kernel(rows.data(), side, sigma);
    const ImageSize size = common_handle.size();
    Details detail;
    Samples window(weights.size());
    for (std::size_t i = 0; i < image.size(); ++i) {
      isp_pixel_square_array_get(image.data(), size, i / size.width, i % size.width, side, window.data());
      float sum = 0;
      // The tests compare exactly, so the reference has to add in this order with one rounding per
      // step; a rounding more could cross a whole number.
      for (std::size_t k = 0; k < window.size(); ++k) sum = std::fma(float(window[k]), weights[k], sum);
      // The weighted mean loses its fraction before the subtraction, and the difference is
      // narrowed to 16 bits: 40000 would be stored as -25536.
      detail.push_back(image[i] - static_cast<int>(sum));
    }
    return detail;
  }
};

TEST_F(DetailExtract, ASpotShowsTheFixedWeightsWhateverSigmaIs) {
  // Over a flat 1000, a spot of 256 makes the details spell out the weights in 256ths: 13 at the
  // corners, 36 at the sides and, as 1256 - 1060 = 196, 60 in the centre.
  Samples image(9, 1000);
  image[4] += 256;
  context.fetchAlgorithmType = TQISPFetchDetailExtract;
  for (const double sigma : {1.0, 0.0}) {
    configure(3, 3, 3, sigma);
    EXPECT_THAT(extract(image, true), ElementsAre(-13, -36, -13, -36, 196, -36, -13, -36, -13));
  }
  EXPECT_EQ(dumped("detail_extract_input_0.bin"), image);
  EXPECT_EQ(dumped("detail_extract_output_0.bin").at(4), 196);
}

TEST_F(DetailExtract, KernelAndModuleFollowTheDefinitionUpToEveryBorder) {
  for (const auto& [width, height] : {std::pair{1, 1}, {1, 5}, {5, 1}, {2, 2}, {37, 6}, {300, 4}}) {
    const Samples image = randomSamples(width * height, 0, 65535);
    for (const int side : {1, 3, 5, 9}) {
      SCOPED_TRACE(formatText("%d x %d, side %d", width, height, side));
      configure(width, height, side, 1.5);
      EXPECT_EQ(extract(image, true), slowDetail(image, side, 1.5));
      EXPECT_EQ(extract(image, false), slowDetail(image, side, 1.5));
    }
  }
}

TEST_F(DetailExtract, AnUnusableWindowGivesNoDetail) {
  const Samples image = randomSamples(64, 0, 16383);
  // Sizes here are zero, even, negative or enormous; at size 5, sigma is zero, negative or tiny.
  // Both paths must overwrite the 77s with zeros, but the kernel run still returns 1 where the
  // module run returns 2.
  for (const auto& [size, sigma] :
       {std::pair{0, 1.0}, {4, 1}, {-3, 1}, {1000001, 1}, {5, 0}, {5, -1}, {5, 1e-30}}) {
    SCOPED_TRACE(formatText("size %d, sigma %g", size, sigma));
    configure(8, 8, size, sigma);
    EXPECT_THAT(extract(image, true), Each(0));
    EXPECT_THAT(extract(image, false, 2), Each(0));
  }
  // Setting usable values on the live handle is enough, without building the records again.
  // setParam passes its argument's address, so the literal's type matters: int for the size, float
  // for sigma.
  setParam(detail_extract_set_param, detail_extract_handle, DETAIL_EXTRACT_SIZE, 7);
  setParam(detail_extract_set_param, detail_extract_handle, DETAIL_EXTRACT_SIGMA, 2.0F);
  fill(image_frame1, image);  // Called by itself, the module works on the buffers of its set-up.
  EXPECT_EQ(detail_extract_process(&detail_extract_handle), 0);
  EXPECT_EQ(Details(common_handle.detail_data, common_handle.detail_data + 64), slowDetail(image, 7, 2));

  setUpRecords(8, 8, "{");
  extract(image, true, 2);
}

using Dde = IspTest;

constexpr char kDdeJson[] = R"({"dde": {"dde_v1": {"startCoef": 1, "maxCoef": 4, "endCoef": 2,
    "startMinThd": 10, "startMaxThd": 20, "endMaxThd": 30, "endMinThd": 40.9}}})";

TEST_F(Dde, TheCoefficientHasThreePlateausAndTwoRamps) {
  // The coefficient follows the detail's magnitude. At 12 it is 2/10 of the way up from 1 to 3, so
  // 1.4; at 32 it is 2/10 of the way down from 3 to 2, so 2.8.
  const dde_priv_handle_t ramps = {1, 3, 2, 10, 20, 30, 40};
  // Equal thresholds turn the ramps into steps, with no division by a zero width. The threshold
  // itself belongs to the lower side: 10 gives 1, 11 gives 3.
  const dde_priv_handle_t steps = {1, 3, 2, 10, 10, 30, 30};
  // With disordered thresholds the first one wins, so 45 under a start of 50 gives 1. The ramp
  // from INT32_MIN to INT32_MAX is wider than a signed 32-bit number can hold; 0 lies halfway and
  // gives 2.
  const std::tuple<dde_priv_handle_t, int, float> cases[] = {
      {ramps, 0, 1},
      {ramps, 10, 1},
      {ramps, 12, 1.4},
      {ramps, -15, 2},
      {ramps, 20, 3},
      {ramps, 30, 3},
      {ramps, 32, 2.8},
      {ramps, 40, 2},
      {ramps, -32768, 2},
      {ramps, INT32_MIN, 2},
      {steps, 10, 1},
      {steps, 11, 3},
      {steps, 30, 3},
      {steps, 31, 2},
      {{1, 3, 2, 50, 20, 30, 40}, 45, 1},
      {{1, 3, 2, INT32_MIN, INT32_MAX, 0, 0}, 0, 2},
  };
  for (const auto& [params, detail, expected] : cases) {
    float coefficient = 0;
    ASSERT_EQ(rozid_dde_coefficient_calculate(detail, &params, &coefficient), 0);
    EXPECT_EQ(coefficient, expected) << detail;
  }
}

TEST_F(Dde, AFrameTakesEachPixelsCoefficient) {
  constexpr std::size_t kCount = 1000;
  const Samples image = randomSamples(kCount, 0, 16383);
  Details details(kCount);
  std::mt19937 random(7);
  // The subtraction is unsigned and wraps below zero; the cast to 16 bits then gives -300 to 299.
  for (std::int16_t& detail : details) detail = static_cast<std::int16_t>(random() % 600 - 300);
  details[0] = -32768;
  details[1] = 32767;
  // Thresholds below 255, which the kernel looks up in a table, at it and beyond it, and in disorder.
  const dde_priv_handle_t cases[] = {
      {0, 12, 1, 2, 6, 12, 60},        {1.5, 3, -2, 10, 20, 30, 254},
      {1.5, 3, -2, 10, 20, 30, 255},   {1, 3, 2, 0, 0, 0, 1000},
      {1, 3, 2, 254, 20, 30, 40},      {1, 3, 2, 255, 20, 30, 40},
      {1, 3, 2, 50, 20, 254, 40},      {1, 3, 2, INT32_MIN, INT32_MAX, 0, 0},
      {1e30F, -1e30F, 7, -5, 3, 3, 9},
  };
  for (const dde_priv_handle_t& params : cases) {
    Samples enhanced(kCount);
    ASSERT_EQ(dde1_process(image.data(), details.data(), kCount, &params, enhanced.data()), 0);
    for (std::size_t i = 0; i < kCount; ++i) {
      float coefficient = 0;
      ASSERT_EQ(rozid_dde_coefficient_calculate(details[i], &params, &coefficient), 0);
      const float sum = std::fma(coefficient, static_cast<float>(details[i]), static_cast<float>(image[i]));
      ASSERT_EQ(enhanced[i], truncateToY14(sum)) << params.endMinThd << " at " << i;
    }
  }
}

// Each pixel's sum is rounded once. With 2^30 + 1 = 2501 x 429325, the first coefficient makes 8000 less
// 2^-12 + 2^-42, just below the midpoint 8000 - 2^-12 between two floats: it rounds down to 8000 - 2^-11,
// whose whole part is 7999, where a sum first rounded to double precision would become that midpoint and then
// 8000. The second has few binary places: 8000 - 2501 / 4 = 7374.75, which no rounding changes.
TEST_F(Dde, EachSumIsRoundedOnce) {
  const std::pair<float, Y14> cases[] = {{-429325 * 0x1p-42F, 7999}, {-0.25F, 7374}};
  for (const auto& [coefficient, expected] : cases) {
    // Every detail size takes the coefficient.
    const dde_priv_handle_t params = {coefficient, coefficient, coefficient, 254, 254, 254, 254};
    const Samples image(20, 8000);
    const Details details(image.size(), 2501);
    Samples enhanced(image.size());
    ASSERT_EQ(dde1_process(image.data(), details.data(), image.size(), &params, enhanced.data()), 0);
    EXPECT_EQ(enhanced, Samples(image.size(), expected)) << coefficient;
  }
}

TEST_F(Dde, StageAddsTheDetailAtTheClientsLevelInHighGainOnly) {
  setUpRecords(6, 1, kDdeJson);
  Samples image = {1000, 1000, 1000, 1000, 16383, 0};
  std::copy_n(Details{5, -15, 25, 100, 5, -32768}.begin(), 6, common_handle.detail_data);
  TQISPDDEPipline stage(context);
  EXPECT_EQ(moduleAt(Slot::dde), &dde_handle);

  // Level 0 takes the file's coefficients: -15 lies halfway between 1 and 4, so 1000 - 15 x 2.5 =
  // 962.5, cut to 962. The last two pixels are held at 16383 and 0. The low-gain case asks for
  // level 0 but does not get its result.
  const std::tuple<bool, int, Samples> cases[] = {
      {true, 0, {1005, 962, 1100, 1200, 16383, 0}}, {true, 3, {1005, 992, 1000, 1000, 16383, 0}},
      {true, 1, {1005, 970, 1075, 1150, 16383, 0}}, {true, 2, {1005, 977, 1050, 1100, 16383, 0}},
      {true, 4, {1005, 977, 1050, 1100, 16383, 0}}, {false, 0, {1005, 977, 1050, 1100, 16383, 0}},
  };
  for (const auto& [gainHigh, level, expected] : cases) {
    context.configer.gainHigh = gainHigh;
    context.ddeLevel = level;
    EXPECT_EQ(run(stage, image.data()), 1);
    EXPECT_EQ(imageIn(end.inputBuffer()), expected) << level;
  }
  destroy_dde_handle();
  EXPECT_EQ(run(stage, image.data()), 2);
}

TEST_F(Dde, APresetSetsTheCoefficientsAndKeepsTheThresholds) {
  setUpRecords(6, 1, kDdeJson);
  ASSERT_EQ(init_dde_handle(image_frame1, image_frame2), 0);
  setParam(dde_set_param, dde_handle, DDE_LEVEL, 4);
  // A refused level returns -1 and leaves level 4 in place. The thresholds still come from the
  // file, with 40.9 cut to 40.
  EXPECT_EQ(dde_set_level(&dde_handle, 5), -1);
  EXPECT_EQ(getParam<int>(dde_get_param, dde_handle, 0), 4);
  for (const int id : {1, 2, 3}) EXPECT_EQ(getParam<float>(dde_get_param, dde_handle, id), 50);
  for (const int id : {4, 5, 6, 7}) EXPECT_EQ(getParam<int>(dde_get_param, dde_handle, id), 10 * (id - 3));
}

}  // namespace
}  // namespace talov7::test
