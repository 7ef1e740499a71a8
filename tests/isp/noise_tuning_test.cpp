// The shipped settings of the four noise stages, on scenes with the noise of the sensor.

#include <cmath>
#include <random>

#include "isp/fixture.hpp"
#include "isp/stages/hbc_stage.hpp"
#include "isp/stages/snr_stage.hpp"
#include "isp/stages/tnr_stage.hpp"
#include "isp/stages/vbc_stage.hpp"
#include "talov7/isp/modules/tnr.hpp"

namespace talov7::test {
namespace {

using namespace isp;

constexpr int kWidth = 256;
constexpr int kHeight = 192;
// The level is not a whole number, so rounding to counts is part of the error that the stages have
// to cope with.
constexpr double kLevel = 5000.3;

/// In counts, but for the tolerance.
struct Sensor {
  bool gainHigh;
  double countsPerKelvin;
  double pixelNoise;
  double stripeNoise;
  double toleranceKelvin;
};

/// The gain, rather than the bytes, which would show the padding after it.
void PrintTo(const Sensor& sensor, std::ostream* out) {
  *out << (sensor.gainHigh ? "high gain" : "low gain");
}

/// Kelvins above the background at a column and a row.
using Scene = std::function<double(int x, int y)>;

// The right and bottom edges are exclusive, so {127, 0, 128, 96} is a single column.
struct Area {
  int left, top, right, bottom;
};

constexpr Area kWholeImage = {0, 0, kWidth, kHeight};

double flat(int /*x*/, int /*y*/) {
  return 0;
}

// Films a known scene with synthetic noise, runs it through real stages and keeps the per-pixel
// difference from the noiseless truth. The generator has a fixed seed, so a run can be repeated
// exactly.
class NoiseTuning : public IspTest, public testing::WithParamInterface<Sensor> {
 protected:
  NoiseTuning() {
    setUpRecords(kWidth, kHeight, shippedJson(sensor_.gainHigh));
    std::normal_distribution<double> normal;
    for (double& value : noise_) value = normal(random_);
  }
  // The temporal filter keeps state in a global handle. The fixture is destroyed after the test's
  // own stages, so the handle outlives them and the next test starts without old frames.
  ~NoiseTuning() override { destory_tnr_handle(); }

  /// Sends frames of a scene through the stages, and keeps what the last one is off by.
  void film(const Scene& scene, std::initializer_list<TQISPPipline*> stages, int frames = 1) {
    const auto truth = [&](int i) {
      return kLevel + sensor_.countsPerKelvin * scene(i % kWidth, i / kWidth);
    };
    // Drawing fresh normal values for every pixel would be slow, so this picks a random start in
    // the pool made beforehand. The subtraction leaves at least kWidth values after the start,
    // enough for a row of pixels, a set of row offsets or a set of column offsets.
    const auto someNoise = [&] { return &noise_[random_() % (noise_.size() - kWidth)]; };
    Y14* image = nullptr;
    for (int frame = 0; frame < frames; ++frame) {
      image = image_frame2;
      const double* rows = someNoise();
      const double* columns = someNoise();
      for (int y = 0; y < kHeight; ++y) {
        const double* pixels = someNoise();
        for (int x = 0; x < kWidth; ++x) {
          // The row and column offsets are drawn once per frame and the pixel noise anew for each
          // row, so stripes run across the whole image.
          const double noise = sensor_.pixelNoise * pixels[x] + sensor_.stripeNoise * (rows[y] + columns[x]);
          image[y * kWidth + x] = std::lround(truth(y * kWidth + x) + noise);
        }
      }
      for (TQISPPipline* stage : stages) {
        ASSERT_EQ(run(*stage, image), 1);
        // Each stage works on the output of the one before, so the order of the list is the order
        // of the chain. With an empty list the raw noisy image is measured.
        image = end.inputBuffer();
      }
    }
    for (int i = 0; i < kWidth * kHeight; ++i) errors_[i] = image[i] - truth(i);
  }

  /// In counts.
  double meanError(Area area) const {
    double sum = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) sum += errors_[y * kWidth + x];
    }
    return sum / ((area.right - area.left) * (area.bottom - area.top));
  }

  /// The standard deviation of the means of tiles: of pixels, rows or columns.
  double spread(int tileWidth = 1, int tileHeight = 1) const {
    const double mean = meanError(kWholeImage);
    double squares = 0;
    for (int y = 0; y < kHeight; y += tileHeight) {
      for (int x = 0; x < kWidth; x += tileWidth) {
        // Errors are measured against the truth, so an edge in the scene adds nothing to the
        // spread unless a stage blurs it.
        squares += std::pow(meanError({x, y, x + tileWidth, y + tileHeight}) - mean, 2);
      }
    }
    // Multiplying by the tile's area and dividing by the image's is the same as dividing by the
    // number of tiles, so tiles must divide the image evenly: kWidth by 1 gives 192 row means.
    return std::sqrt(squares * tileWidth * tileHeight / (kWidth * kHeight));
  }

  double worstKelvin() const {
    double worst = 0;
    for (const double error : errors_) worst = std::max(worst, std::abs(error));
    return worst / sensor_.countsPerKelvin;
  }

  // Declared first, because the constructor already reads it to choose the settings.
  const Sensor sensor_ = GetParam();
  std::mt19937 random_{1};
  std::vector<double> noise_ = std::vector<double>(1 << 16);
  std::vector<double> errors_ = std::vector<double>(kWidth * kHeight);
};

INSTANTIATE_TEST_SUITE_P(, NoiseTuning,
                         testing::Values(Sensor{true, 50, 2.5, 1.5, 0.5}, Sensor{false, 8, 1, 0.5, 2}),
                         [](const auto& sensor) { return sensor.param.gainHigh ? "HighGain" : "LowGain"; });

TEST_P(NoiseTuning, TheSpatialFilterHalvesTheNoiseAndKeepsAStepOf5KSharp) {
  TQISPSNRPipline snr(context);
  film(flat, {});
  // The spread of the unfiltered image is the measure for both checks below.
  const double noise = spread();
  // The warm areas are two opposite quadrants, so both a vertical and a horizontal edge cross the
  // image.
  film([](int x, int y) { return 5.0 * ((x >= 128) != (y >= 96)); }, {&snr});
  EXPECT_LT(spread(), noise / 2);
  // These are the single columns and rows on either side of the edges, where a blurred step of 5 K
  // would shift the mean far beyond the noise.
  for (const Area beside : {Area{127, 0, 128, 96}, {128, 0, 129, 96}, {0, 95, 128, 96}, {0, 96, 128, 97}}) {
    EXPECT_NEAR(meanError(beside), 0, noise);
  }
}

TEST_P(NoiseTuning, StripesAndNoiseFallBelowHalfWithoutShiftingTheLevel) {
  TQISPHBCPipline hbc(context);
  TQISPVBCPipline vbc(context);
  TQISPTNRPipline tnr(context);
  // The temporal filter needs several frames to build up its average; only the twelfth is judged.
  film(flat, {&hbc, &vbc, &tnr}, 12);
  EXPECT_LT(spread(), sensor_.pixelNoise / 2);
  EXPECT_LT(spread(kWidth, 1), sensor_.stripeNoise / 2);
  EXPECT_LT(spread(1, kHeight), sensor_.stripeNoise / 2);
  // Less noise must not be bought with a shifted temperature: the mean may be off by 0.1 K in high
  // gain and 0.4 K in low gain.
  EXPECT_NEAR(meanError(kWholeImage) / sensor_.countsPerKelvin, 0, sensor_.toleranceKelvin / 5);
}

// Faint contrasts are the hard ones: they look like a stripe, or like noise.
TEST_P(NoiseTuning, NoEdgeSpoilsAPixelAndNoMovingObjectLeavesAGhost) {
  TQISPHBCPipline hbc(context);
  TQISPVBCPipline vbc(context);
  TQISPTNRPipline tnr(context);
  TQISPSNRPipline snr(context);
  for (const double noiseMultiple : {3, 6, 12, 1000}) {
    // In high gain a multiple of 3 is 3 × 2.5 / 50 = 0.15 K, and 1000 is 50 K.
    const double kelvin = noiseMultiple * sensor_.pixelNoise / sensor_.countsPerKelvin;
    film([=](int x, int y) { return kelvin * ((x >= 128) + (y >= 96)); }, {&hbc, &vbc, &tnr, &snr}, 4);
    EXPECT_LT(worstKelvin(), sensor_.toleranceKelvin) << kelvin;

    // The vertical edge jumps 32 columns to the right and only one frame follows, so the temporal
    // filter still holds the old scene.
    film([=](int x, int y) { return kelvin * ((x >= 160) + (y >= 96)); }, {&hbc, &vbc, &tnr, &snr});
    EXPECT_LT(worstKelvin(), sensor_.toleranceKelvin) << kelvin;
    // Columns 128 to 159 have just turned from warm to background. A ghost would leave their mean
    // above that of the columns to their left.
    EXPECT_NEAR(meanError({128, 0, 160, kHeight}), meanError({0, 0, 128, kHeight}), sensor_.pixelNoise)
        << kelvin;
  }
}

}  // namespace
}  // namespace talov7::test
