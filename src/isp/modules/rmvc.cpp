/*
 * Learns a fixed pattern that lies over the picture and subtracts it at a strength that adjusts
 * itself from frame to frame. Calibration smooths a frame, takes off the level at its centre and
 * keeps the rest in cover_data, with the gradients of its 16-pixel blocks in cover_gradient.
 * Correction subtracts the pattern, measures how much of it is left in its own output and adapts
 * the intensity for the next frame. Both handles share the two global tables: calibration set-up
 * allocates them and has to come first, and destroying the correction handle frees them.
 */
#include "talov7/isp/modules/rmvc.hpp"

#include <array>
#include <cstdlib>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "isp/modules/smoothing.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit isp_module_handle_t rmvc_calibration_handle;
constinit isp_module_handle_t rmvc_correction_handle;
constinit rmvc_calibration_priv_handle_t rmvc_calibration_priv_handle;
constinit rmvc_correction_priv_handle_t rmvc_correction_priv_handle;
std::int16_t* cover_data;
std::int32_t* cover_gradient;

namespace {

using CalibrationParams = rmvc_calibration_priv_handle_t;
using CorrectionParams = rmvc_correction_priv_handle_t;

constexpr Module describe(const char* name, Module::Buffers buffers = Module::Buffers::inputAndOutput) {
  return {
      .algorithm = Algorithm::rmvc,
      .name = name,
      .buffers = buffers,
      .destroyWithoutHandle = "data is NULL",
      .paramWithoutHandle = "data is NULL",
      .processWithoutHandle = "data is NULL",
  };
}

constexpr Module kCalibration = describe("rmvc calibration");
constexpr Module kCorrection = describe("rmvc correction");

/// The calibration's step reports a missing buffer itself, with a second line.
constexpr Module kCalibrationStep = describe(kCalibration.name, Module::Buffers::none);

constexpr Param kCalibrationParams[] = {
    {RMVC_MEDIAN_FILTER_NUM, field<&CalibrationParams::rmvc_median_filter_num>},
    {RMVC_MEAN_FILTER_NUM, field<&CalibrationParams::rmvc_mean_filter_num>},
    {RMVC_CENTER_MEAN_FILTER_NUM, field<&CalibrationParams::rmvc_center_mean_filter_num>},
};

constexpr Param kCorrectionParams[] = {
    {RMVC_MAX_GRADIENT_COVER_FRAME, field<&CorrectionParams::max_gradient_cover_frame>},
    {RMVC_MAX_COVER_GAIN_DELTA, field<&CorrectionParams::max_cover_gain_delta>},
    {RMVC_STEP_THRESHOLD, field<&CorrectionParams::step_threshold>},
};

constexpr std::int16_t kMaxCover = 511;
// An intensity of 1024 subtracts the pattern once, and 512 half of it.
constexpr int kIntensityBits = 10;
constexpr std::size_t kBlockWidth = 16;

/// Up to this intensity, its product with any value of the pattern fits in 32 bits.
constexpr std::int64_t kMaxNarrowIntensity = UINT16_MAX;

/// Far beyond the intensity that saturates every pixel, and far from an overflow.
constexpr std::int64_t kMaxIntensity = std::int64_t{1} << 46;

// The old pattern is not touched until the last step, so it survives a failure in smoothing or
// averaging. The frame comes straight from the handle and is checked here, because
// kCalibrationStep does not ask for buffers.
int calculate_cover_data(Job job, std::int16_t* cover) {
  const auto& params = job.params<CalibrationParams>();
  const Y14* frame = job.handle().input_data;
  if (frame == nullptr || cover == nullptr) return fail("data is NULL");
  const ImageSize size = job.size();
  const Buffer<Y14> image = smoothed(frame, size, params.rmvc_median_filter_num, params.rmvc_mean_filter_num);
  if (!image) return kFailed;
  const ImagePoint centre = {static_cast<std::uint16_t>(size.width / 2),
                             static_cast<std::uint16_t>(size.height / 2)};
  Y14 level = 0;
  if (calculate_square_average(image.data(), size, centre, params.rmvc_center_mean_filter_num, &level) !=
      kOk) {
    return fail("center mean average calculate failed");
  }
  return quantify_cover_image(cover, image.data(), level, size.count()) == kOk
             ? kOk
             : fail("quantify_cover_image failed");
}

void calibrateCover(Job job) {
  // The handle types its buffers as unsigned, but this one holds the signed pattern;
  // init_rmvc_calibration_handle casts it the other way.
  auto* cover = reinterpret_cast<std::int16_t*>(job.handle().output_data);
  if (calculate_cover_data(job, cover) != kOk) {
    fail({"calculate_cover_data failed\n", job.step()});
  } else if (calculate_cover_gradient(cover, job.params<CalibrationParams>().cover_gradient, job.size()) !=
             kOk) {
    fail({"cover gradient calculate failed", job.step()});
  }
}

template <typename Integer>
void subtractScaled(std::span<const Y14> input, std::span<Y14> output, const std::int16_t* cover,
                    Integer intensity) {
  // The product is formed before the shift, so small intensities still count: 512 * 40 >> 10 takes
  // off 20.
  for (std::size_t i = 0; i < input.size(); ++i)
    output[i] = clampY14(input[i] - (intensity * cover[i] >> kIntensityBits));
}

TALOV7_VECTORISED void removeCover(std::span<const Y14> input, std::span<Y14> output,
                                   const std::int16_t* cover, std::int64_t intensity) {
  // A pattern read from a file is not limited to kMaxCover, so the bound allows for any 16-bit
  // value: 65535 * 32768 = 2147450880, just below 2^31. The 32-bit loop fits twice as many pixels
  // into a vector.
  if (std::abs(intensity) <= kMaxNarrowIntensity) {
    subtractScaled(input, output, cover, static_cast<std::int32_t>(intensity));
  } else {
    subtractScaled(input, output, cover, intensity);
  }
}

/// The same pixels of a block as in `calculate_cover_gradient`.
int calculate_frame_gradient(const Y14* block) {
  // Four pixels less the four that lie eight further on, so an even level cancels out, and a fall
  // of 1 per pixel gives 4 * 8 = 32.
  return block[1] + block[2] + block[3] + block[4] - block[9] - block[10] - block[11] - block[12];
}

/// The gradients of one quadrant, each pair turned so that the frame's is positive.
struct Quadrant {
  std::int64_t frameSum = 0;
  std::int64_t coverSum = 0;

  // A block counts if the frame's gradient is at most maxRatio times the cover's; a steeper one is
  // more likely an edge in the scene. With maxRatio 2, a frame gradient of -30 adds 30 and 20 over
  // a cover gradient of -20, but 30 and -20 over one of 20. A frame gradient of 90 over either is
  // left out.
  void add(const Y14* blocks, std::span<const std::int32_t> coverGradients, int maxRatio) {
    int frameTotal = 0;
    int coverTotal = 0;
    for (std::size_t i = 0; i < coverGradients.size(); ++i) {
      const int frame = calculate_frame_gradient(blocks + i * kBlockWidth);
      const int cover = coverGradients[i];
      // Masks, since noise would make branches unpredictable.
      const int counts = -static_cast<int>(std::abs(frame) <= std::abs(cover) * maxRatio);
      const int negative = -static_cast<int>(frame < 0);
      frameTotal += std::abs(frame) & counts;
      // When negative is -1, the exclusive or and the subtraction negate cover; when it is 0, they
      // leave it alone.
      coverTotal += ((cover ^ negative) - negative) & counts;
    }
    frameSum += frameTotal;
    coverSum += coverTotal;
  }

  // The result has the scale of the intensity: 30 over 20 gives 1536, and 30 over -20 gives -1536,
  // which means that too much was taken off. A coverSum of 0 becomes 1 to allow the division, and
  // step_threshold later limits what a huge result can do.
  std::int64_t gain() const { return (frameSum << kIntensityBits) / (coverSum != 0 ? coverSum : 1); }
};

using Gains = std::array<std::int64_t, 4>;

/// How much of the pattern each quadrant of the corrected frame still shows, as an intensity.
TALOV7_VECTORISED Gains calculate_cover_gain(const Y14* frame, ImageSize size,
                                             const CorrectionParams& params) {
  // A width of 250 has 15 blocks, 7 on the left and 8 on the right, and its last 10 columns are
  // not measured. Nor is the last row of an odd height. cover_gradient has to hold the same number
  // of blocks per row.
  const std::size_t blocks = size.width / kBlockWidth;
  const std::size_t leftBlocks = blocks / 2;
  const std::size_t halfHeight = size.height / 2;
  Quadrant quadrants[2][2];
  for (std::size_t row = 0; row < 2 * halfHeight; ++row) {
    const Y14* samples = frame + row * size.width;
    const std::span<const std::int32_t> gradients(params.cover_gradient + row * blocks, blocks);
    auto& [left, right] = quadrants[row < halfHeight ? 0 : 1];
    left.add(samples, gradients.first(leftBlocks), params.max_gradient_cover_frame);
    right.add(samples + leftBlocks * kBlockWidth, gradients.subspan(leftBlocks),
              params.max_gradient_cover_frame);
  }
  return {quadrants[0][0].gain(), quadrants[0][1].gain(), quadrants[1][0].gain(), quadrants[1][1].gain()};
}

void sort_cover_gain(Gains& gains) {
  std::sort(gains.begin(), gains.end());
}

int calculate_new_intensity(const Y14* frame, ImageSize size, CorrectionParams& params) {
  if (params.cover_gradient == nullptr) {
    fail({"data is NULL", "calculate_cover_gain"});
    return fail("cover gain calculate failed");
  }
  Gains gains = vectorised<calculate_cover_gain>(frame, size, params);
  sort_cover_gain(gains);
  const auto [lowest, lower, higher, highest] = gains;
  // Quadrants that disagree by max_cover_gain_delta or more lose their lowest and highest value,
  // which needs the gains in ascending order. Gains of 10, 20, 30 and 400 with a limit of 100 give
  // 25, where the plain mean would be 115.
  const std::int64_t left = highest - lowest >= params.max_cover_gain_delta
                                ? (lower + higher) / 2
                                : (lowest + lower + higher + highest) / 4;
  // The gain is what remains in the corrected frame, so it is added to the intensity in use. One
  // misleading frame can move it by no more than step_threshold: 25 with a threshold of 10 adds
  // 10. The correction works with old_intensity, and new_intensity is a copy limited to 16 bits.
  params.old_intensity += std::clamp<std::int64_t>(left, -params.step_threshold, params.step_threshold);
  params.new_intensity = std::clamp<std::int64_t>(params.old_intensity, -INT16_MAX, INT16_MAX);
  return kOk;
}

void correctFrame(Job job) {
  auto& params = job.params<CorrectionParams>();
  if (params.cover_data == nullptr) {
    fail({"data is NULL", "correct_frame_data_using_old_intensity"});
    fail({"correct_frame_data_using_old_intensity failed", job.step()});
    return;
  }
  // The intensity can also come from the configuration. Within this limit, its product with a
  // 16-bit pattern value is at most 2^61.
  params.old_intensity = std::clamp(params.old_intensity, -kMaxIntensity, kMaxIntensity);
  vectorised<removeCover>(job.input(), job.output(), params.cover_data, params.old_intensity);
  // Has to follow the subtraction, since it measures the output. If it fails, the frame is still
  // corrected and the intensity stays as it was.
  if (calculate_new_intensity(job.output().data(), job.size(), params) != kOk)
    fail({"calculate_new_intensity failed", job.step()});
}

/// Frees the two tables and forgets them wherever they are known.
void releaseTables() {
  rmvc_calibration_handle.output_data = nullptr;
  rmvc_calibration_priv_handle.cover_gradient = nullptr;
  rmvc_correction_priv_handle.cover_gradient = nullptr;
  rmvc_correction_priv_handle.cover_data = nullptr;
  release(cover_data);
  release(cover_gradient);
}

}  // namespace

int quantify_cover_image(std::int16_t* destination, const std::uint16_t* source, std::uint16_t offset,
                         std::uint32_t count) {
  if (destination == nullptr || source == nullptr) return fail("data is NULL");
  for (std::uint32_t i = 0; i < count; ++i) {
    // The cast to 16 bits comes before the limit, so source has to lie within 32767 of offset, as
    // 14-bit samples do. With an offset of 8200, a sample of 9000 gives 800 and is cut to 511, and
    // one of 8100 gives -100.
    destination[i] =
        std::clamp<std::int16_t>(static_cast<std::int16_t>(source[i] - offset), -kMaxCover, kMaxCover);
  }
  return kOk;
}

int rmvc_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                          common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                          isp_callback_t callback, void* callback_arg) {
  return kCalibration.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int rmvc_calibration_destroy(isp_module_handle_t* handle) {
  return kCalibration.destroy(handle);
}

int rmvc_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kCalibration.setParam(handle, {kCalibrationParams}, id, value);
}

int rmvc_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kCalibration.getParam(handle, {kCalibrationParams}, id, value);
}

int rmvc_calibration(isp_module_handle_t* handle) {
  return kCalibrationStep.process(handle, calibrateCover);
}

int init_rmvc_calibration_handle(std::uint16_t* input) {
  const SetUp setUp("rmvc_calibration");
  if (input == nullptr) return SetUp::refuse("data is NULL");
  // The correction loses its tables here too, so init_rmvc_correction_handle has to run
  // afterwards.
  releaseTables();
  if (!allocate(cover_data, imageSamples()) || !allocate(cover_gradient, imageSamples() / kBlockWidth)) {
    return SetUp::refuse("there is no more space!", kNoMemory);
  }
  // A pattern from the file can be used without a new calibration; its gradients are worked out
  // here.
  if (readTable(File::cover, imageAt(cover_data)))
    calculate_cover_gradient(cover_data, cover_gradient, common_handle.size());

  CalibrationParams& params = rmvc_calibration_priv_handle;
  params.cover_gradient = cover_gradient;
  rmvc_calibration_init(&rmvc_calibration_handle, 0, &params, &common_handle, input,
                        reinterpret_cast<std::uint16_t*>(cover_data), nullptr, nullptr);
  // Comes last, so the tables and the handle are in place even when a missing configuration makes
  // this return kFailed.
  const Config config = Config::load();
  config.section("rmvc_calibration", "rmvc_calibration_v1")
      .read({
          {"rmvc_median_filter_num", params.rmvc_median_filter_num},
          {"rmvc_mean_filter_num", params.rmvc_mean_filter_num},
          {"rmvc_center_mean_filter_num", params.rmvc_center_mean_filter_num},
      });
  return config ? kOk : kFailed;
}

// The tables stay allocated, because the correction may still be reading them.
int destroy_rmvc_calibration_handle() {
  return rmvc_calibration_destroy(&rmvc_calibration_handle);
}

int rmvc_correction_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                         common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                         isp_callback_t callback, void* callback_arg) {
  return kCorrection.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int rmvc_correction_destroy(isp_module_handle_t* handle) {
  return kCorrection.destroy(handle);
}

int rmvc_correction_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kCorrection.setParam(handle, {kCorrectionParams}, id, value);
}

int rmvc_correction_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kCorrection.getParam(handle, {kCorrectionParams}, id, value);
}

int rmvc_correction(isp_module_handle_t* handle) {
  return kCorrection.process(handle, correctFrame);
}

int init_rmvc_correction_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("rmvc_correction");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL", kNoMemory);
  CorrectionParams& params = rmvc_correction_priv_handle;
  params.cover_gradient = cover_gradient;
  params.cover_data = cover_data;
  rmvc_correction_init(&rmvc_correction_handle, 0, &params, &common_handle, input, output, nullptr, nullptr);
  const Config config = Config::load();
  // old_intensity is the value the adjustment starts from. With a step_threshold of 10, getting
  // from 0 to 1024 would take 103 frames.
  config.section("rmvc_correction", "rmvc_correction_v1")
      .read({
          {"max_gradient_cover_frame", params.max_gradient_cover_frame},
          {"max_cover_gain_delta", params.max_cover_gain_delta},
          {"step_threshold", params.step_threshold},
          {"old_intensity", params.old_intensity},
      });
  return config ? kOk : kFailed;
}

int destroy_rmvc_correction_handle() {
  const SetUp setUp;
  // Takes the calibration's output table as well, so calibration reports missing data until it is
  // initialised again.
  releaseTables();
  return rmvc_correction_destroy(&rmvc_correction_handle);
}

}  // namespace talov7::isp
