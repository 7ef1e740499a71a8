/*
 * Corrects a NUC value for drift with a gain and an offset chosen by the focal plane reading, and
 * undoes that correction. Both directions find their table entry through the same index, so they
 * belong together only when given the same tables and reading.
 */
#include "ir/libruzuze/library.hpp"
#include "ir/libruzuze/radiometry.hpp"

namespace talov7::ruzuze {
namespace {

std::size_t driftIndex(const ktbt_param& param, std::uint32_t focalPlane) {
  constexpr std::int32_t kLastAddress = 4095;
  // The sum is made signed before the shift, so that a negative one keeps its sign.
  const std::int32_t scaled = static_cast<std::int32_t>(param.a * focalPlane + kQ14Half) >> kQ14Bits;
  const std::int32_t address = std::clamp(param.b + scaled, 0, kLastAddress);
  return std::clamp<std::int32_t>(address - param.c - 1, 0, kDriftTableSize - 1);
}

}  // namespace

int ktbt_correct_process(const ktbt_param* param, std::uint32_t nuc, std::uint16_t* result) {
  if (param == nullptr || result == nullptr) return RUZUZE_FAIL("data is null");
  if (param->kt_array == nullptr || param->bt_array == nullptr) {
    return RUZUZE_FAIL("kt_array or bt_array is NULL");
  }
  const std::size_t i = driftIndex(*param, param->focal_plane);
  const auto scaled = static_cast<std::int32_t>((param->kt_array[i] * nuc + kQ14Half) >> kQ14Bits);
  *result = std::clamp(param->bt_array[i] + scaled, 0, kMaxY14);
  return kOk;
}

// Takes off the half that the forward rounding added. With a gain of 8192 and an offset of 100,
// 1000 becomes 500 + 100 = 600; back from 600, (500 * 16384 - 8192) / 8192 gives 999, which also
// leads to 600.
int reverse_ktbt_correct(const ktbt_param* param, const std::uint16_t* kt_array, const std::int16_t* bt_array,
                         std::uint32_t /*unused*/, std::uint32_t focal_plane, std::uint32_t nuc,
                         std::uint16_t* result) {
  if (param == nullptr || result == nullptr) return RUZUZE_FAIL("ktbt_param or new_nuc is NULL");
  if (kt_array == nullptr || bt_array == nullptr) return RUZUZE_FAIL("kt_array or bt_array is NULL");
  const std::size_t i = driftIndex(*param, focal_plane);
  if (kt_array[i] == 0) return RUZUZE_FAIL("data is invalid");
  *result = saturatedNuc(((nuc - bt_array[i]) * kQ14One - kQ14Half) / kt_array[i]);
  return kOk;
}

}  // namespace talov7::ruzuze
