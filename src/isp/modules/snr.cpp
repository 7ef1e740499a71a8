/*
 * Runs the spatial noise filter of the vadozaess library over a frame, from the handle's input
 * buffer to its output buffer. init_snr_handle binds the static block and the caller's two buffers
 * to snr_handle, snr_process then filters one frame per call, and destory_snr_handle ends the use.
 * The filter takes no settings from the block.
 */
#include "talov7/isp/modules/snr.hpp"

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "talov7/ir/vadozaess.hpp"

namespace talov7::isp {

constinit isp_module_handle_t snr_handle;
constinit snr_priv_handle_t snr_priv_handle;

namespace {

constexpr Module kSnr = {
    .algorithm = Algorithm::snr,
    .name = nullptr,
    .timingName = "snr",
    .callsBack = true,
    .initWithoutData = "data is null",
    .paramWithBadVersion = nullptr,
    .processWithBadVersion = {"version is invalid", kOk},
    .processWithoutBlock = {"handle is NULL", kFailed},
};

// Callers can store and fetch user_word, which filterFrame does not use; reserved can only be
// read.
constexpr Param kParams[] = {
    {SNR_RESERVED, readOnly(field<&snr_priv_handle_t::reserved>)},
    {SNR_USER_WORD, field<&snr_priv_handle_t::user_word>},
};

void filterFrame(Job job) {
  vadozaess::y14_image_spatial_noise_reduction(job.input().data(), {job.size().width, job.size().height},
                                               job.output().data());
}

}  // namespace

int snr_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kSnr.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int snr_destroy(isp_module_handle_t* handle) {
  return kSnr.destroy(handle);
}

int snr_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kSnr.setParam(handle, {kParams}, id, value);
}

int snr_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kSnr.getParam(handle, {kParams}, id, value);
}

int snr_process(isp_module_handle_t* handle) {
  return kSnr.process(handle, filterFrame);
}

int init_snr_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("snr");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  snr_priv_handle.user_word = 0;
  // No setting is taken from the configuration, but the set-up still fails when it cannot be
  // loaded.
  if (!Config::load()) return kFailed;
  // Both buffers are handed on as they are, so they must hold a frame of common_handle's size.
  return snr_init(&snr_handle, 0, &snr_priv_handle, &common_handle, input, output, nullptr, nullptr);
}

int destory_snr_handle() {
  return snr_destroy(&snr_handle);
}

}  // namespace talov7::isp
