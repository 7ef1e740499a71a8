/*
 * Takes out of a frame the drift that comes with the focal plane's temperature. That temperature,
 * worked out from vtemp, picks one gain from kt_array and one offset from bt_array, and the pair
 * applies to the whole frame. Both tables are global; init_ktbt_handle clears them, fills them
 * from files and then sets up the handle.
 */
#include "talov7/isp/modules/ktbt.hpp"

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "isp/modules/radiometry.hpp"
#include "platform/text.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit isp_module_handle_t ktbt_handle;
constinit ktbt_priv_handle_t ktbt_priv_handle;
std::uint16_t kt_array[kDriftEntries];
std::int16_t bt_array[kDriftEntries];

namespace {

using Params = ktbt_priv_handle_t;

// Processing without data reports an error but returns kOk, while a wrong version returns kFailed,
// so kOk does not prove that a frame was written.
constexpr Module kKtbt = {
    .algorithm = Algorithm::ktbt,
    .name = "ktbt",
    .callsBack = true,
    .initWithoutData = "data is null",
    .paramWithBadVersion = "param_id is not valid",
    .processWithBadVersion = {"invalid version", kFailed},
    .processWithoutData = {"handle is NULL", kOk, "ktbt_process1"},
    .getEchoesVersion = true,
    .getEchoesId = Module::Echo::inVersion0,
};

constexpr Param kParams[] = {
    {KTBT_K_TEMP, field<&Params::K_Temp>},
    {KTBT_B_TEMP, field<&Params::B_Temp>},
    {KTBT_ADDRESS_CA, field<&Params::Address_CA>},
    {KTBT_VTEMP, field<&Params::vtemp>},
    {KTBT_KT_ARRAY, hiddenTablePointer<&Params::kt_array>},
    {KTBT_KT_LEN, field<&Params::kt_len>},
    {KTBT_BT_ARRAY, hiddenTablePointer<&Params::bt_array>},
    {KTBT_BT_LEN, field<&Params::bt_len>},
};

/// In force until the camera's own temperature parameters are loaded.
constexpr Params kDefaults = {.K_Temp = -4800, .B_Temp = 5000, .Address_CA = 2300};

// The zeros stand for missing tables, and they turn the whole frame into zeros.
struct Drift {
  std::uint16_t gain = 0;
  std::int16_t offset = 0;
};

// With the defaults and a vtemp of 8192, the temperature is 5000 - 4800 * 8192 / 16384 = 2600 and
// the index 2600 - 2300 - 1 = 299. The clamp here and the one in driftIndex keep the index inside
// the tables for any vtemp. The number logged as T_FPA is this index.
Drift ktbt_cal(const Params& params) {
  if (params.kt_array == nullptr || params.bt_array == nullptr) {
    fail("kt_array or bt_array is NULL");
    return {};
  }
  constexpr int kHottestFocalPlane = 4095;
  const int focalPlane = focalPlaneTemperature(params.K_Temp, params.B_Temp, params.vtemp);
  const int index = driftIndex(std::clamp(focalPlane, 0, kHottestFocalPlane), params.Address_CA);
  const Drift drift = {params.kt_array[index], params.bt_array[index]};
  kKtbt.debug("T_FPA=%d %d %d\n", index, drift.gain, drift.offset);
  return drift;
}

TALOV7_VECTORISED void compensate(std::span<const Y14> in, std::span<Y14> out, Drift drift) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    // The product is unsigned because 65535 * 65535 plus the rounding half fits in 32 bits only
    // without a sign. An input of 8000 with gain 16500 and offset -20 gives 8057 - 20 = 8037.
    out[i] = clampY14(drift.offset + static_cast<int>(roundQ14(std::uint32_t{in[i]} * drift.gain)));
  }
}

void ktbt_process1(Job job) {
  vectorised<compensate>(job.input(), job.output(), ktbt_cal(job.params<Params>()));
  kKtbt.debug("ktbt_input_data[100] = %d", probe(job.input()));
  kKtbt.debug("ktbt_output_data[100] = %d", probe(job.output()));
}

}  // namespace

int ktbt_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
              std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kKtbt.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int ktbt_destroy(isp_module_handle_t* handle) {
  return kKtbt.destroy(handle);
}

int ktbt_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kKtbt.setParam(handle, {kParams}, id, value);
}

int ktbt_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kKtbt.getParam(handle, {kParams}, id, value);
}

int ktbt_process(isp_module_handle_t* handle, int /*unused*/) {
  return kKtbt.process(handle, ktbt_process1);
}

int init_ktbt_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp;
  // The other gain's tables would give believable but wrong temperatures, so nothing of them stays.
  ktbt_destroy(&ktbt_handle);
  std::fill_n(kt_array, kDriftEntries, 0);
  std::fill_n(bt_array, kDriftEntries, 0);
  // Both table pointers are null again, and temperature parameters that were loaded earlier have
  // to be set once more.
  Params& params = ktbt_priv_handle = kDefaults;
  console::log("K_Temp=%d", params.K_Temp);
  console::log("B_Temp=%d", params.B_Temp);
  console::log("Address_CA=%d", params.Address_CA);

  // A refusal leaves before ktbt_init, so the handle stays destroyed.
  if (!readTable(File::kt, std::span(kt_array))) return SetUp::refuse("fail to open file");
  params.kt_array = kt_array;
  params.kt_len = kDriftTableBytes;
  console::write(formatText("kt_array[765] = %x", kt_array[765]));
  console::log("kt_array[0]=%d,kt_array[1200]=%d", kt_array[0], kt_array[1200]);

  if (!readTable(File::bt, std::span(bt_array))) return SetUp::refuse("fail to open file");
  params.bt_array = bt_array;
  params.bt_len = kDriftTableBytes;
  console::log("bt_array[0]=%d,bt_array[1200]=%d", bt_array[0], bt_array[1200]);

  ktbt_init(&ktbt_handle, 0, &params, &common_handle, input, output, nullptr, nullptr);
  return kOk;
}

int destroy_ktbt_handle() {
  return ktbt_destroy(&ktbt_handle);
}

}  // namespace talov7::isp
