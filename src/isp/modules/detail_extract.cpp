/*
 * Separates fine detail from a frame by blurring it into a temporary buffer and passing frame and
 * blur to subtractBlur, which fills a signed 16-bit output. Calls that take a handle go through
 * one constant Module, and its process step hands the job to extractFrame, which unpacks it for
 * rozid_y14_image_extract_detail. That function can also be called directly, without a handle. The
 * ready-made set-up ties the global handle to common_handle, whose detail_data buffer has to exist
 * beforehand.
 */
#include "talov7/isp/modules/detail_extract.hpp"

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "isp/kernels/detail.hpp"

namespace talov7::isp {

constinit isp_module_handle_t detail_extract_handle;
constinit detail_extract_priv_handle_t detail_extract_priv_handle;

namespace {

using Params = detail_extract_priv_handle_t;

constexpr Module kDetailExtract = {
    .algorithm = Algorithm::dde,
    .name = nullptr,
    .initWithoutData = "data is null",
    .processWithBadVersion = {"version is not valid", kFailed},
    .processWithoutData = {"data is null", kFailed, "rozid_y14_image_extract_detail"},
};

constexpr Param kParams[] = {
    {DETAIL_EXTRACT_SIZE, field<&Params::size>},
    {DETAIL_EXTRACT_SIGMA, field<&Params::sigma>},
};

int extractFrame(Job job) {
  // A named copy, because the call below needs an address that stays valid until it returns.
  const ImageSize size = job.size();
  return rozid_y14_image_extract_detail(job.input().data(), &size, &job.params<Params>(),
                                        reinterpret_cast<std::int16_t*>(job.output().data()));
}

}  // namespace

int detail_extract_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                        common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                        isp_callback_t callback, void* callback_arg) {
  return kDetailExtract.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int detail_extract_destroy(isp_module_handle_t* handle) {
  return kDetailExtract.destroy(handle);
}

int detail_extract_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kDetailExtract.setParam(handle, {kParams}, id, value);
}

int detail_extract_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kDetailExtract.getParam(handle, {kParams}, id, value);
}

int detail_extract_process(isp_module_handle_t* handle) {
  return kDetailExtract.process(handle, extractFrame);
}

int rozid_y14_image_extract_detail(const std::uint16_t* input, const ImageSize* size,
                                   const detail_extract_priv_handle_t* params, std::int16_t* output) {
  if (input == nullptr || size == nullptr || params == nullptr || output == nullptr)
    return fail("data is null");
  const StateLock lock;
  // A buffer of its own, because a caller's output may be its input.
  const Buffer<Y14> blurred(size->count());
  // Without memory for the blur the output keeps its old content, unlike after a failed blur.
  if (!blurred) {
    fail("alloc blured image memory failed");
    return kNoMemory;
  }
  if (rozid_gaussian_filter(input, *size, static_cast<int>(params->size), blurred.data(), params->sigma) !=
      kOk) {
    // Zero means no detail, so a later stage that ignores the return code adds nothing instead of
    // reusing samples from an earlier frame.
    std::fill_n(output, size->count(), 0);
    return fail("gaussian blur failed");
  }
  subtractBlur({input, size->count()}, blurred.data(), output);
  return kOk;
}

int init_detail_extract_handle(std::uint16_t* input) {
  const SetUp setUp("detail_extract");
  if (input == nullptr || common_handle.detail_data == nullptr) return SetUp::refuse("data is NULL");
  const Config config = Config::load();
  // Returning here skips detail_extract_init, so without a configuration the global handle is not
  // set up by this call.
  if (!config) return kFailed;

  Params& params = detail_extract_priv_handle;
  config.section("detail_extract", "detail_extract_v1")
      .read({{"sigma", params.sigma}, {"size", params.size}});
  // Detail samples are signed, but a handle carries unsigned ones. The cast changes only the
  // pointer type, and extractFrame casts it back before writing.
  return detail_extract_init(&detail_extract_handle, 0, &params, &common_handle, input,
                             reinterpret_cast<std::uint16_t*>(common_handle.detail_data), nullptr, nullptr);
}

int destroy_detail_extract_handle() {
  return detail_extract_destroy(&detail_extract_handle);
}

}  // namespace talov7::isp
