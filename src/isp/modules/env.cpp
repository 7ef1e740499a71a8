/*
 * Removes the influence of the surroundings from Y14 samples. For every frame env_correct_process1
 * derives a factor KE and an offset BE from env_param and the nuc_table, then applies them to each
 * sample, so changed parameters need no separate recalculation. The set-up function reads the
 * shared nuc_table and puts env_param back to its initial values, which means a host has to set
 * its own parameters after it.
 */
#include "talov7/isp/modules/env.hpp"

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "isp/modules/radiometry.hpp"
#include "platform/vectorised.hpp"
#include "talov7/isp/modules/nuc_t.hpp"

namespace talov7::isp {

constinit isp_module_handle_t env_handle;
constinit env_priv_handle_t env_priv_handle;

namespace {

using Params = env_priv_handle_t;

// Processing with a bad version or without data answers kOk, so the return code alone does not
// tell a caller that a frame was corrected.
constexpr Module kEnv = {
    .algorithm = Algorithm::env,
    .name = "env",
    .initWithoutData = "data is null",
    .paramWithBadVersion = "param_id is not valid",
    .processWithBadVersion = {"invalid version", kOk},
    .processWithoutData = {"data is NULL", kOk, "env_correct_process1"},
    .getEchoesId = Module::Echo::inVersion0,
};

constexpr Param kParams[] = {
    {ENV_EMS, field<&Params::env_param, &env_param_t::ems>},
    {ENV_TAU, field<&Params::env_param, &env_param_t::tau>},
    {ENV_TA, field<&Params::env_param, &env_param_t::ta>},
    {ENV_TU, field<&Params::env_param, &env_param_t::tu>},
    {ENV_NUC_TABLE, hiddenTablePointer<&Params::nuc_table>},
    {ENV_NUC_TABLE_LEN, field<&Params::nuc_table_len>},
};

/// Leaves `factor` alone when it fails, and when the air lets nothing through.
int calculate_ke_and_be_with_nuc_t(const env_param_t& env, const std::uint16_t* table, EnvFactor& factor) {
  if (table == nullptr) return fail("env_param or nuc_table or env_factor is invalid");
  kEnv.debug("ems = %d", env.ems);
  kEnv.debug("tau = %d", env.tau);
  kEnv.debug("tu = %d", env.tu);
  kEnv.debug("nuc_table[0]=%d", table[0]);
  // Both values are in Q14, where 16384 is one and 8192 is a half. Zero is an error for ems, but
  // not for tau, which has its own exit below.
  if (env.ems == 0 || env.ems > kQ14One) return fail("new EMS is invalid");
  if (env.tau > kQ14One) return fail("new TAU is invalid");
  if (env.tau == 0) return kOk;

  // These weights serve the debug output only; environmentFactor starts again from ems and tau.
  const ruzuze::EnvWeights weights = ruzuze::environmentWeights(env.ems, env.tau, kQ14Bits);
  kEnv.debug("E1 = %d", weights.reflection);
  kEnv.debug("E2 = %d", weights.atmosphere);
  const std::optional<Surroundings> nuc = surroundingsOf(env, table);
  // Leaves before factor is assigned, so the caller never sees a half-computed pair.
  if (!nuc) return kFailed;
  kEnv.debug("NUC_Ta = %d", nuc->atmosphere);
  kEnv.debug("NUC_Tu = %d", nuc->reflected);
  factor = ruzuze::environmentFactor(env.ems, env.tau, kQ14Bits, nuc->atmosphere, nuc->reflected);
  kEnv.debug("env_factor->K_E=%d env_factor->B_E=%d", factor.KE, factor.BE);
  return kOk;
}

TALOV7_VECTORISED void correct(std::span<const Y14> in, std::span<Y14> out, EnvFactor factor) {
  // Unless a host has set parameters, the 64-bit products can be spared.
  if (factor.KE == kQ14One && factor.BE == 0) {
    // Clamping stays necessary although the factor changes nothing, because a 16-bit input can
    // exceed the Y14 range: 20000 becomes 16383.
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = clampY14(in[i]);
    return;
  }
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = removeEnvironment(in[i], factor);
}

void env_correct_process1(Job job) {
  const Params& params = job.params<Params>();
  EnvFactor factor;
  // The return code is not used. If no factor can be computed, the frame is still written, with
  // the values a fresh EnvFactor starts with.
  calculate_ke_and_be_with_nuc_t(params.env_param, params.nuc_table, factor);
  kEnv.debug("env KE = %d", factor.KE);
  kEnv.debug("env BE = %d", factor.BE);
  kEnv.debug("env_input_data = %d", probe(job.input()));
  vectorised<correct>(job.input(), job.output(), factor);
  kEnv.debug("env_output_data = %d", probe(job.output()));
}

}  // namespace

int env_correct_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
                     std::uint16_t* input, std::uint16_t* output, isp_callback_t callback,
                     void* callback_arg) {
  return kEnv.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int env_correct_destroy(isp_module_handle_t* handle) {
  return kEnv.destroy(handle);
}

int env_correct_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kEnv.setParam(handle, {kParams}, id, value);
}

int env_correct_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kEnv.getParam(handle, {kParams}, id, value);
}

int env_correct_process(isp_module_handle_t* handle, int /*unused*/) {
  return kEnv.process(handle, env_correct_process1);
}

int init_env_correct_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp;
  // The table is a global array that is filled in place, so the parameters can point at it for
  // good and destroying the handle has nothing to free.
  readTable(File::nuc_t, std::span(nuc_table));
  env_priv_handle = {.env_param = {}, .nuc_table = nuc_table, .nuc_table_len = kNucTableEntries};
  return env_correct_init(&env_handle, 0, &env_priv_handle, &common_handle, input, output, nullptr, nullptr);
}

int destroy_env_correct_handle() {
  return env_correct_destroy(&env_handle);
}

}  // namespace talov7::isp
