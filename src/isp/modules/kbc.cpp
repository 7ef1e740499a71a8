/*
 * Evens out the differences between pixels with one gain and one offset each, and measures both
 * tables. The K part averages a low and a high scene on request and turns their difference into
 * gains in common_handle.k_data. The B part averages shutter frames into b_shutter_data and leaves
 * their mean in the common block. The correction reads both tables and that mean, so a finished
 * calibration takes effect without another set-up. B calibration has to be initialised before the
 * correction, because doing so frees the offset table that the correction points at.
 */
#include "talov7/isp/modules/kbc.hpp"

#include <numeric>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit isp_module_handle_t k_calibration_handle;
constinit isp_module_handle_t b_calibration_handle;
constinit isp_module_handle_t kb_correction_handle;
constinit k_calibration_priv_handle_t k_calibration_priv_handle;
constinit b_calibration_priv_handle_t b_calibration_priv_handle;
constinit kb_correction_priv_handle_t kb_correction_priv_handle;
// The B calibration writes it as its output and the correction reads it as its offsets, so both
// hold the same pointer; releaseBTable frees it.
std::uint16_t* b_shutter_data;

namespace {

using KParams = k_calibration_priv_handle_t;
using BParams = b_calibration_priv_handle_t;
using KbParams = kb_correction_priv_handle_t;

constexpr Module describe(const char* name) {
  return {
      .algorithm = Algorithm::kbc,
      .name = name,
      .destroyWithoutHandle = "data is NULL",
      .paramWithoutHandle = "data is NULL",
      .processWithoutHandle = "data is NULL",
  };
}

constexpr Module kKCalibration = describe("k calibration");
constexpr Module kBCalibration = describe("b calibration");
constexpr Module kKbCorrection = describe("kb correction");

// Setting the signal starts a piece of work: the low scene, the high scene, then the calculation.
// It goes back to K_SIGNAL_IDLE when that piece is done, which is how a caller can tell.
constexpr Param kKParams[] = {
    {K_CALIBRATION_SIGNAL, fieldAs<std::uint8_t, &KParams::signal>},
    {K_CALIBRATION_FRAME_NUM, field<&KParams::frame_num>},
};

constexpr Param kBParams[] = {
    {B_CALIBRATION_SIGNAL, fieldAs<std::uint16_t, &BParams::signal>},
    {B_CALIBRATION_WAIT_SHUTTER_FRAME_COUNT, field<&BParams::wait_shutter_frame_count>},
    {B_CALIBRATION_WHEN_SHUTTER_FRAME_COUNT, field<&BParams::when_shutter_frame_count>},
};

constexpr Param kKbParams[] = {
    {KB_CORRECTION_K_DATA, tablePointer<&KbParams::k_data>},
    {KB_CORRECTION_B_DATA, tablePointer<&KbParams::b_data>},
    {KB_CORRECTION_PIX_OFFSET, field<&KbParams::pix_offset>},
};

constexpr int kGainBits = 15;

/// The first frame of an average replaces whatever the sums held.
void addFrame(std::span<const Y14> frame, std::uint32_t* sums, bool isFirst) {
  for (std::size_t i = 0; i < frame.size(); ++i) sums[i] = (isFirst ? 0 : sums[i]) + frame[i];
}

// Adds one frame per call and divides the sums in place at the last one. With frame_num 4, calls 1
// to 3 leave the signal as it is, and call 4 leaves the means in sums, sets count to 0 and goes
// idle. A 32-bit sum has room for 65537 frames of the largest 16-bit sample.
int averageScene(Job job, std::uint32_t* sums, std::uint16_t& count, const char* step) {
  auto& params = job.params<KParams>();
  if (sums == nullptr) return fail({"data is NULL", step});
  if (params.frame_num == 0) return fail({"framesize is zero!", step});
  addFrame(job.input(), sums, count == 0);
  const std::uint32_t frames = ++count;
  if (frames < params.frame_num) return kOk;
  for (std::uint32_t& sum : std::span(sums, job.size().count())) sum /= frames;
  count = 0;
  params.signal = K_SIGNAL_IDLE;
  return kOk;
}

// Gives each pixel the gain that brings its response to the mean response. Responses of 100, 200
// and 300 have the mean 200, so the gains are 2, 1 and 2/3 times kUnitGain, limited to 16 bits.
// Success clears both scenes, so they have to be averaged again before the next calculation.
int k_calculate(KParams& params, std::span<std::uint16_t> gains) {
  if (params.sum_low_vtemp == nullptr || params.sum_high_vtemp == nullptr) return fail("data is NULL");
  if (gains.empty()) return fail("framesize is zero!");
  // Signed, or one pixel that falls would spoil the mean for all.
  const auto response = [&](std::size_t i) {
    return std::int64_t{params.sum_high_vtemp[i]} - params.sum_low_vtemp[i];
  };
  std::int64_t total = 0;
  for (std::size_t i = 0; i < gains.size(); ++i) total += response(i);
  const std::int64_t mean = total / static_cast<std::int64_t>(gains.size());
  for (std::size_t i = 0; i < gains.size(); ++i) {
    // A pixel that does not rise between the scenes gets gain 0, which also avoids a division by
    // zero. The correction then shows pix_average in its place.
    const std::int64_t gain = response(i) > 0 ? mean * kUnitGain / response(i) : 0;
    gains[i] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(gain, 0, UINT16_MAX));
  }
  std::fill_n(params.sum_low_vtemp, gains.size(), 0);
  std::fill_n(params.sum_high_vtemp, gains.size(), 0);
  params.signal = K_SIGNAL_IDLE;
  return kOk;
}

// Runs once per frame and does what the signal asks. A step that fails leaves the signal as it
// was, so the next frame tries it again.
void stepKCalibration(Job job) {
  auto& params = job.params<KParams>();
  switch (params.signal) {
    case K_SIGNAL_LOW:
      if (averageScene(job, params.sum_low_vtemp, params.low_count, "get_low_image") != kOk)
        fail({"get low image fail", job.step()});
      break;
    case K_SIGNAL_HIGH:
      if (averageScene(job, params.sum_high_vtemp, params.high_count, "get_high_image") != kOk)
        fail({"get high image fail", job.step()});
      break;
    case K_SIGNAL_CALCULATE:
      if (k_calculate(params, job.output()) != kOk) fail({"k calculate fail", job.step()});
      break;
    case K_SIGNAL_IDLE:
      break;
    default:
      fail({"signal is not valid", job.step()});
  }
}

// Adds up in 64 bits and keeps the mean in the common block. correctFrame adds it back to each
// pixel, since samples less their offsets lie around zero and the clamp would cut off the negative
// ones.
int update_pix_average_according_b_matrix(std::span<const std::uint16_t> offsets, common_handle_t& common) {
  if (offsets.empty()) return fail("framesize is zero!");
  const std::uint64_t total = std::accumulate(offsets.begin(), offsets.end(), std::uint64_t{0});
  common.pix_average = static_cast<std::uint16_t>(total / offsets.size());
  return kOk;
}

// Drops wait_shutter_frame_count frames, then averages when_shutter_frame_count of them. With 2
// and 4, frames 1 and 2 are dropped, frame 3 starts the sums anew, and frame 6 writes the offsets
// and ends the run.
int takeShutterFrame(Job job) {
  auto& params = job.params<BParams>();
  if (params.signal == B_SIGNAL_IDLE) return kOk;
  if (params.signal != B_SIGNAL_CALIBRATE) return fail({"signal is not valid", job.step()});
  if (params.b_sum_data == nullptr) return fail({"data is NULL", job.step()});
  const int averaged = ++params.frame_count - params.wait_shutter_frame_count;
  if (averaged <= 0) return kOk;
  addFrame(job.input(), params.b_sum_data, averaged == 1);
  if (averaged < params.when_shutter_frame_count) return kOk;

  const std::span offsets = job.output();
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::uint32_t sum = std::exchange(params.b_sum_data[i], 0);
    // averaged is at least 1 here, so the division is defined. A when_shutter_frame_count of 0
    // gives a table of zeros.
    offsets[i] = params.when_shutter_frame_count != 0 ? static_cast<std::uint16_t>(sum / averaged) : 0;
  }
  params.frame_count = 0;
  params.signal = B_SIGNAL_IDLE;
  return update_pix_average_according_b_matrix(offsets, job.common()) == kOk
             ? kOk
             : fail({"update_pix_average_according_b_matrix fail", job.step()});
}

TALOV7_VECTORISED void applyTables(std::span<const Y14> input, std::span<Y14> output, KbParams params) {
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Unsigned, because samples or offsets beyond 14 bits make it wrap.
    const std::uint32_t level =
        (std::uint32_t{input[i]} - params.b_data[i]) * params.k_data[i] + params.pix_offset;
    // The signed cast undoes the wrap. With input 7800, offset 7900, gain 32768 (a factor of one)
    // and pix_average 7950, the difference wraps, but the sum comes back to 7850 << 15 and the
    // shift gives 7850. For 14-bit values the sum stays below 2^31 even with the largest gain, at
    // about 1.61e9.
    output[i] = clampY14(static_cast<std::int32_t>(level) >> kGainBits);
  }
}

void correctFrame(Job job) {
  auto& params = job.params<KbParams>();
  // Taken afresh for each frame, so a new shutter average counts at once, and a value set through
  // KB_CORRECTION_PIX_OFFSET lasts until the next frame at most.
  params.pix_offset = std::uint32_t{job.common().pix_average} << kGainBits;
  if (params.k_data == nullptr || params.b_data == nullptr) {
    fail({"data is NULL", job.step()});
    return;
  }
  vectorised<applyTables>(job.input(), job.output(), params);
}

/// Frees the B table and forgets it wherever it is known.
void releaseBTable() {
  // The comparison spares a table that the caller has set through the parameters. It has to come
  // before the release, as it needs the old address.
  if (kb_correction_priv_handle.b_data == b_shutter_data) kb_correction_priv_handle.b_data = nullptr;
  if (b_calibration_handle.output_data == b_shutter_data) b_calibration_handle.output_data = nullptr;
  release(b_shutter_data);
}

}  // namespace

int k_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                       common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                       isp_callback_t callback, void* callback_arg) {
  return kKCalibration.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int k_calibration_destroy(isp_module_handle_t* handle) {
  return kKCalibration.destroy(handle);
}

int k_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kKCalibration.setParam(handle, {kKParams}, id, value);
}

int k_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kKCalibration.getParam(handle, {kKParams}, id, value);
}

int k_calibration(isp_module_handle_t* handle) {
  return kKCalibration.process(handle, stepKCalibration);
}

int init_k_calibration_handle(std::uint16_t* input) {
  const SetUp setUp("k_calibration");
  if (input == nullptr) return SetUp::refuse("data is NULL");
  // Has to come before the block is reset, which would lose the pointers to the old sums. The
  // reset keeps frame_num and drops a half-finished average.
  destroy_k_calibration_handle();
  KParams& params = k_calibration_priv_handle;
  params = {.frame_num = params.frame_num};
  if (!allocate(params.sum_high_vtemp, imageSamples()) || !allocate(params.sum_low_vtemp, imageSamples())) {
    return SetUp::refuse("there is no more space!", kNoMemory);
  }
  const Config config = Config::load();
  if (!config) return kFailed;
  config.section("k_calibration", "k_calibration_v1").read({{"frame_num", params.frame_num}});
  return k_calibration_init(&k_calibration_handle, 0, &params, &common_handle, input, common_handle.k_data,
                            nullptr, nullptr);
}

int destroy_k_calibration_handle() {
  const SetUp setUp;
  release(k_calibration_priv_handle.sum_high_vtemp);
  release(k_calibration_priv_handle.sum_low_vtemp);
  return k_calibration_destroy(&k_calibration_handle);
}

int b_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                       common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                       isp_callback_t callback, void* callback_arg) {
  return kBCalibration.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int b_calibration_destroy(isp_module_handle_t* handle) {
  return kBCalibration.destroy(handle);
}

int b_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kBCalibration.setParam(handle, {kBParams}, id, value);
}

int b_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kBCalibration.getParam(handle, {kBParams}, id, value);
}

int b_calibration(isp_module_handle_t* handle) {
  return kBCalibration.process(handle, [](Job job) { takeShutterFrame(job); });
}

int init_b_calibration_handle(std::uint16_t* input) {
  const SetUp setUp("b_calibration");
  if (input == nullptr) return SetUp::refuse("data is NULL");
  destroy_b_calibration_handle();
  // A correction that uses the shared table loses it here and refuses frames until it is given one
  // again, as init_kb_correction_handle does.
  releaseBTable();
  BParams& params = b_calibration_priv_handle;
  params.signal = B_SIGNAL_IDLE;
  params.frame_count = 0;
  if (!allocate(params.b_sum_data, imageSamples()) || !allocate(b_shutter_data, imageSamples())) {
    return SetUp::refuse("there is no more space!", kNoMemory);
  }
  const Config config = Config::load();
  if (!config) return kFailed;
  config.section("b_calibration", "b_calibration_v1")
      .read({
          {"wait_shutter_frame_count", params.wait_shutter_frame_count},
          {"when_shutter_frame_count", params.when_shutter_frame_count},
      });
  return b_calibration_init(&b_calibration_handle, 0, &params, &common_handle, input, b_shutter_data, nullptr,
                            nullptr);
}

// Leaves b_shutter_data alone, because the correction may still be reading it;
// destroy_kb_correction_handle frees it.
int destroy_b_calibration_handle() {
  const SetUp setUp;
  release(b_calibration_priv_handle.b_sum_data);
  return b_calibration_destroy(&b_calibration_handle);
}

int kb_correction_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                       common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                       isp_callback_t callback, void* callback_arg) {
  return kKbCorrection.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int kb_correction_destroy(isp_module_handle_t* handle) {
  return kKbCorrection.destroy(handle);
}

int kb_correction_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kKbCorrection.setParam(handle, {kKbParams}, id, value);
}

int kb_correction_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kKbCorrection.getParam(handle, {kKbParams}, id, value);
}

int kb_correction(isp_module_handle_t* handle) {
  return kKbCorrection.process(handle, correctFrame);
}

int init_kb_correction_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp;
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  // Copies the pointers as they stand now. If there is no offset table yet, this still succeeds,
  // and correctFrame refuses the frames.
  kb_correction_priv_handle = {common_handle.k_data, b_shutter_data};
  return kb_correction_init(&kb_correction_handle, 0, &kb_correction_priv_handle, &common_handle, input,
                            output, nullptr, nullptr);
}

int destroy_kb_correction_handle() {
  const SetUp setUp;
  releaseBTable();
  kb_correction_priv_handle = {};
  return kb_correction_destroy(&kb_correction_handle);
}

}  // namespace talov7::isp
