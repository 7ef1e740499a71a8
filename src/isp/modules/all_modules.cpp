/*
 * Sets up and releases the image and the temperature modules as two groups. `isp_module_init` and
 * `temp_module_init` hand the frame buffers to each module's own set-up, then register the handles
 * listed in a constant table; the two destroy functions release modules and put parameter blocks
 * back. The groups are split differently on the way out: the blurred screen is set up with the
 * image modules but released with the temperature modules, and the second calibration and
 * correction go the other way round. A full release therefore takes both destroy calls.
 */
#include "talov7/isp/modules/all_modules.hpp"

#include <span>

#include "isp/core/set_up.hpp"

namespace talov7::isp {
namespace {

// Holds the handle's address, not a copy, so the tables below can be constants while the set-ups
// still change the handles they point to.
struct Registration {
  Slot slot;
  isp_module_handle_t* handle;
};

// Each row has its set-up call in `isp_module_init`, so a new module needs both. `Slot::common`
// has no row, since `common_handle` is of another type and is put in its slot by hand.
constexpr Registration kImageModules[] = {
    {Slot::k_calibration, &k_calibration_handle},
    {Slot::b_calibration, &b_calibration_handle},
    {Slot::kb_correction, &kb_correction_handle},
    {Slot::dp_calibration, &dp_calibration_handle},
    {Slot::dp_correction, &dp_correction_handle},
    {Slot::hbc, &hbc_handle},
    {Slot::tnr, &tnr_handle},
    {Slot::rmvc_calibration, &rmvc_calibration_handle},
    {Slot::rmvc_correction, &rmvc_correction_handle},
    {Slot::agc, &agc_handle},
    {Slot::dde, &dde_handle},
    {Slot::detail_extract, &detail_extract_handle},
    {Slot::gamma, &gamma_handle},
    {Slot::pseudo, &pseudo_handle},
    {Slot::bc, &bc_handle},
    {Slot::transform, &transform_handle},
    {Slot::zoom, &zoom_handle},
    {Slot::crop, &crop_handle},
    {Slot::blurred_screen, &blurred_screen_handle},
};

constexpr Registration kTemperatureModules[] = {
    {Slot::ktbt, &ktbt_handle},
    {Slot::env, &env_handle},
    {Slot::nuc_t, &nuc_t_handle},
    {Slot::second_calibration, &second_calibration_handle},
    {Slot::second_correction, &second_correction_handle},
};

void registerAll(std::span<const Registration> modules) {
  for (const Registration& module : modules) registerModule(module.slot, *module.handle);
}

/// Puts parameter blocks back as the process found them. A set-up writes only the fields that its
/// configuration names, and a module keeps its history in its block, so without this the set-up after a
/// release would take over values and history from the one before, as a first set-up never does. The second
/// calibration is left out: a two-point calibration's low point is meant to outlast a set-up on the same
/// tables.
template <typename... Blocks>
void forget(Blocks&... blocks) {
  ((blocks = Blocks{}), ...);
}

// Null stays null, so the null checks in the set-ups still work on the result. The bytes must be
// aligned for 16-bit access.
std::uint16_t* asSamples(std::uint8_t* bytes) {
  return reinterpret_cast<std::uint16_t*>(bytes);
}

}  // namespace

// Only the crop gets `raw`; it writes its window to `input`, the buffer that the correction stages
// then read. The results of the single set-ups are not passed on: kOk comes back even when one of
// them refuses.
int isp_module_init(std::uint8_t* raw, std::uint8_t* input, std::uint8_t* output) {
  const SetUp setUp;
  std::uint16_t* const in = asSamples(input);
  std::uint16_t* const out = asSamples(output);
  init_crop_handle(asSamples(raw), in);
  init_k_calibration_handle(in);
  init_b_calibration_handle(in);
  init_kb_correction_handle(in, out);
  // The pointer is read at this call, so a `k_data` assigned further down would not reach the
  // module. The same goes for `zoom_output_data` below.
  init_dp_calibration_handle(common_handle.k_data);
  init_dp_correction_handle(in, out);
  init_hbc_handle(in, out);
  init_rmvc_calibration_handle(in);
  init_rmvc_correction_handle(in, out);
  init_tnr_handle(in, out);
  init_detail_extract_handle(in);
  init_agc_handle_3(in, out);
  init_dde_handle(in, out);
  init_bc_handle(in, out);
  init_gamma_handle(in, out);
  init_pseudo_color_handle(in, out);
  init_transform_handle(in, out);
  init_zoom_handle(in, common_handle.zoom_output_data);
  init_blurred_screen_handle(in);
  isp_handle[static_cast<std::size_t>(Slot::common)] = &common_handle;
  // Comes after the set-ups, so that the handles are already filled in when they are registered.
  registerAll(kImageModules);
  return kOk;
}

int temp_module_init(std::uint8_t* /*unused*/, std::uint8_t* input, std::uint8_t* output) {
  const SetUp setUp;
  std::uint16_t* const in = asSamples(input);
  std::uint16_t* const out = asSamples(output);
  init_ktbt_handle(in, out);
  init_env_correct_handle(in, out);
  init_nuc_t_handle(in, out);
  init_second_calibration_handle(in);
  init_second_correction_handle();
  registerAll(kTemperatureModules);
  return kOk;
}

int isp_module_destroy() {
  const SetUp setUp;
  destroy_k_calibration_handle();
  destroy_b_calibration_handle();
  destroy_kb_correction_handle();
  destroy_dp_calibration_handle();
  destroy_dp_correction_handle();
  destroy_hbc_handle();
  destroy_vbc_handle();
  destroy_rmvc_calibration_handle();
  destroy_rmvc_correction_handle();
  destory_tnr_handle();
  destroy_detail_extract_handle();
  destroy_agc_handle();
  destroy_dde_handle();
  destroy_pseudo_color_handle();
  destroy_transform_handle();
  destroy_zoom_handle();
  destroy_crop_handle();
  destory_snr_handle();
  destroy_second_calibration_handle();
  destroy_second_correction_handle();
  destroy_bc_handle();
  // Comes after the releases, which still use the blocks: `destroy_bc_handle`, for one, clears the
  // table pointers in `bc_priv_handle`.
  forget(k_calibration_priv_handle, b_calibration_priv_handle, kb_correction_priv_handle,
         dp_calibration_priv_handle, dp_correction_priv_handle, hbc_priv_handle, vbc_priv_handle,
         rmvc_calibration_priv_handle, rmvc_correction_priv_handle, tnr_priv_handle,
         detail_extract_priv_handle, agc_priv_handle_1, agc_priv_handle_2, agc_priv_handle_3, dde_priv_handle,
         pseudo_priv_handle, transform_priv_handle, zoom_priv_handle, crop_priv_handle, snr_priv_handle,
         second_correction_priv_handle, bc_priv_handle, gamma_priv_handle);
  return kOk;
}

int temp_module_destroy() {
  const SetUp setUp;
  destroy_ktbt_handle();
  destroy_env_correct_handle();
  nuc_t_destroy();
  destroy_blurred_screen_handle();
  // The blurred screen's threshold and lengths last until this call, even when
  // `isp_module_destroy` has already run.
  forget(ktbt_priv_handle, env_priv_handle, nuc_t_priv_handle, blurred_screen_priv_handle);
  return kOk;
}

}  // namespace talov7::isp
