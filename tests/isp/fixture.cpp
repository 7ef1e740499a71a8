/*
 * Builds the ISP's process-wide state for a test, runs single stages on it and clears it away
 * afterwards. The constructor points the configuration at files in a scratch folder; setUpRecords
 * then writes the JSON and builds the records that the stages need. A run puts the end stage
 * behind the tested one, so that a test can look at what was passed on. With a calibration, the
 * run moves to another thread while the caller's step works on the parked frame.
 */
#include "isp/fixture.hpp"

#include <algorithm>

#include "isp/core/state_lock.hpp"
#include "talov7/isp/core/diagnostics.hpp"
#include "talov7/isp/modules/all_modules.hpp"
#include "talov7/isp/modules/gamma.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::test {

IspTest::IspTest() {
  const Path folder = scratchDirectory();
  context.configer = {.gainHigh = true,
                      .nuc_t_path = folder / "nuc_t.bin",
                      .bt_path = folder / "bt.bin",
                      .kt_path = folder / "kt.bin",
                      .k_path = folder / "k.bin",
                      .cover_d_path = folder / "cover.bin",
                      .dp_table_path = folder / "dp.bin",
                      .tau_path = folder / "tau.bin",
                      .json_path = folder / "isp.json",
                      .second_cor_version2_tau_path = folder / "second_tau.bin",
                      .tempparam_path = folder / "tempparam.bin",
                      .gamma_path = folder / "gamma.bin"};
}

IspTest::~IspTest() {
  // Each test leaves the process as it found it: no module set up on buffers that are about to go, and none
  // of the ISP's files in the sandbox.
  isp::isp_module_destroy();
  isp::temp_module_destroy();
  isp::destory_gamma_handle();
  isp::destroy_common_handle();
  isp::destroy_data();
  for (const char* folder : {"isp_cal", "fetch_data"}) files::remove(sandbox::documents() / folder);
  // The one block that a release keeps, for a two-point calibration's low point.
  isp::second_calibration_priv_handle = {};
  isp::dev_handle = {};
  isp::ooc_info_release();
  isp::Ooc_cfg = {};
  isp::rozid_error_print = isp::rozid_error_info;
  isp::rozid_debug_print = isp::rozid_debug_info;
  for (std::uint32_t id = 0; id < isp::kAlgorithmCount; ++id) {
    isp::set_algorithm_log_mask(id, 0);
    isp::set_algorithm_time_stat_mask(id, 0);
  }
}

void IspTest::setUpRecords(int width, int height, std::string_view json) {
  TQISPClientConfiger& configer = context.configer;
  // Compared before the crop size changes, or the old relation would be lost. While both sizes
  // agree, the frame follows the image, also on a second set-up; a frame size that a test has set
  // differently stays as it is.
  const bool frameIsImage =
      configer.frameWidth == configer.cropColSize && configer.frameHeight == configer.cropRowSize;
  configer.cropColSize = width;
  configer.cropRowSize = height;
  if (frameIsImage) {
    configer.frameWidth = width;
    configer.frameHeight = height;
  }
  writeFile(configer.json_path, json);
  ASSERT_TRUE(isp::buildRecords(configer));
}

std::string IspTest::shippedJson(bool gainHigh) {
  const Path file = bundle::path().value() / "json" / (gainHigh ? "isp_H.json" : "isp_L.json");
  return std::string(files::read(file).value().text());
}

Samples IspTest::imageIn(const std::uint16_t* buffer) {
  const std::span image = isp::imageAt(buffer);
  return {image.begin(), image.end()};
}

// Copies as many samples as it is given, so the buffer must have room for them, and what lies
// behind them keeps its old values.
void IspTest::fill(std::uint16_t* buffer, const Samples& samples) {
  std::copy(samples.begin(), samples.end(), buffer);
}

int IspTest::run(isp::TQISPPipline& stage, std::uint16_t* input) {
  const isp::StateLock lock;
  // Without an input the stage keeps the buffer it already has, which may be one from an earlier
  // run.
  if (input != nullptr) stage.setInputBuffer(input);
  stage.setNextObject(&end);
  return stage.run();
}

int IspTest::runWithCalibration(isp::TQISPPipline& stage, isp::CalibrationFlag& flag,
                                const std::function<void()>& step, std::uint16_t* input) {
  int result = 0;
  Group frame;
  {
    // The session opens before the frame starts, so the stage finds the calibration waiting. The
    // frame needs a thread of its own because it parks while this one takes the step.
    isp::CalibrationHandOver::Session session(context.handOver, flag);
    frame.async(Queue::global(), [&] {
      result = run(stage, input);
      // Ends the wait in nextFrame when the stage finishes without offering its frame; the test
      // then fails instead of hanging.
      context.handOver.abortSession();
    });
    if (session.nextFrame()) {
      step();
    } else {
      ADD_FAILURE() << "the stage did not offer its frame";
    }
  }
  // The wait comes after the session's scope has closed, and before result is read or the captured
  // locals go away.
  frame.wait();
  return result;
}

Samples IspTest::dumped(const std::string& name) const {
  const Data content =
      files::read(ISPCalFetchDataBoxDir(context.configer.gainHigh).value() / name).value_or(Data());
  return {content.samples().begin(), content.samples().end()};
}

Samples ramp(std::size_t count, int first, int step) {
  Samples samples(count);
  // The sum is worked out in size_t and wraps, so a negative step still gives the right low 16
  // bits: ramp(3, 5, -2) is 5, 3, 1.
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::uint16_t>(first + step * i);
  return samples;
}

Samples neutralOffsets(int offset) {
  Samples offsets(1201, static_cast<std::uint16_t>(offset));
  offsets.back() = static_cast<std::uint16_t>(offset + 1);
  return offsets;
}

}  // namespace talov7::test
