#include "isp/stages/nuc_stage.hpp"

#include "isp/modules/radiometry.hpp"
#include "talov7/isp/modules/nuc_t.hpp"
#include "talov7/isp/modules/second_calibration.hpp"
#include "talov7/isp/modules/second_correction.hpp"

namespace talov7::isp {
namespace {

/// The second correction undoes what the map has been through, so it follows the two modules' parameters.
void refreshSecondCorrection() {
  second_correction_priv_handle_t& params = second_correction_priv_handle;
  params.env_param = env_priv_handle.env_param;
  params.nuc_table = nuc_t_priv_handle.nuc_table;
  params.nuc_table_len = env_priv_handle.nuc_table_len;
}

/// The user's own drift tables have not been loaded yet, so these are the factory's.
void fillSecondCalibration() {
  std::copy_n(kt_array, kDriftEntries, second_cal_default_kt_array);
  std::copy_n(bt_array, kDriftEntries, second_cal_default_bt_array);
  std::copy_n(nuc_table, kNucTableEntries, second_cal_nuc_table);
  second_calibration_priv_handle_t& params = second_calibration_priv_handle;
  params.kt_len = params.bt_len = kDriftTableBytes;
  params.nuc_table_len = kNucTableBytes;
  // In force until the camera's own temperature parameters are loaded.
  params.K_Temp = -5365;
  params.B_Temp = 5300;
  params.Address_CA = 1924;
  params.frame_cnt = 0;
}

void printCentre(std::span<const std::uint16_t> map) {
  if (!console::enabled() || map.empty()) return;
  constexpr std::size_t kHalfRow = 128;
  const std::size_t centre = std::min(map.size() / 2 + kHalfRow, map.size() - 1);
  console::log("center point temperature is %0.2f celcius", toCelsius(map[centre]));
}

}  // namespace

TQISPNUCPipline::TQISPNUCPipline(StageContext& context) : TQISPPipline(context, "TQISPNUCPipline") {
  init_nuc_t_handle(temp_frame1, temp_frame2);
  registerModule(Slot::nuc_t, nuc_t_handle);
  init_second_calibration_handle(temp_frame1);
  registerModule(Slot::second_calibration, second_calibration_handle);
  init_second_correction_handle();
  registerModule(Slot::second_correction, second_correction_handle);
  refreshSecondCorrection();
  fillSecondCalibration();
}

TQISPPipline::Outcome TQISPNUCPipline::work() {
  refreshSecondCorrection();
  const Outcome outcome = runModule(
      nuc_t_handle, {.label = "nuc", .handleName = "nuc_t_handle", .dump = {TQISPFetchNUC, "nuc_t"}},
      [] { return nuc_t_process(&nuc_t_handle, 0); });
  // After a failure the module's output still holds NUC values, which must not pass for temperatures.
  if (outcome == Outcome::failed) return outcome;
  printCentre(imageAt(outputBuffer()));
  if (outputTempBuffer_ != nullptr) copySamples(outputBuffer(), outputTempBuffer_, imageSamples());
  return outcome;
}

}  // namespace talov7::isp
