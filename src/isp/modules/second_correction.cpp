/*
 * Recalculates single temperatures of a finished map for another distance, emissivity, humidity
 * and surroundings. init_second_correction_handle fills one static block from the configuration
 * and the transmittance table, then sets up version 1 on it. second_correction_process takes one
 * temperature per call, and correctByVersion passes it to the correctTemperature that fits the
 * handle's block. The set and get functions offer one parameter table per version, as the two
 * blocks have different types.
 */
#include "isp/modules/second_correction.hpp"

#include "isp/core/set_up.hpp"

namespace talov7::isp {

constinit isp_module_handle_t second_correction_handle;
constinit second_correction_priv_handle_t second_correction_priv_handle;
std::uint16_t second_cor_correct_table[kCorrectTableWords];

namespace {

using Params0 = second_correction_v0_priv_handle_t;
using Params1 = second_correction_priv_handle_t;

// The two axis tables can be set but not read back. correct_table, nuc_table and env_param have no
// id, so whoever owns the block has to fill them directly.
constexpr Param kParams0[] = {
    {SECOND_COR_V0_DIST_TABLE, writeOnly(tablePointer<&Params0::dist_table>)},
    {SECOND_COR_V0_TEMP_TABLE, writeOnly(tablePointer<&Params0::temp_table>)},
    {SECOND_COR_V0_DIST, field<&Params0::dist>},
    {SECOND_COR_V0_TA, field<&Params0::ta>},
    {SECOND_COR_V0_TU, field<&Params0::tu>},
    {SECOND_COR_V0_EMS, field<&Params0::ems>},
    {SECOND_COR_V0_HUM, field<&Params0::hum>},
};

constexpr Param kParams1[] = {
    {SECOND_COR_DIST, field<&Params1::dist>}, {SECOND_COR_TA, field<&Params1::ta>},
    {SECOND_COR_TU, field<&Params1::tu>},     {SECOND_COR_EMS, field<&Params1::ems>},
    {SECOND_COR_HUM, field<&Params1::hum>},
};

// Returns nothing, so a failed correction shows in the reported lines and in a result that keeps
// its old value, not in a code.
void correctByVersion(Job job, float celsius, float* result) {
  if (result == nullptr) {
    fail({"data is null", "second_correction_process"});
  } else if (job.version() == 0) {
    correctTemperature(job.params<Params0>(), celsius, *result);
  } else {
    correctTemperature(job.params<Params1>(), celsius, *result);
  }
}

}  // namespace

int second_correction_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                           common_handle_t* common, std::uint16_t* input, std::uint16_t* output) {
  return kSecondCorrection.init(handle, {version, priv, common, input, output});
}

int second_correction_destroy(isp_module_handle_t* handle) {
  return kSecondCorrection.destroy(handle);
}

int second_correction_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kSecondCorrection.setParam(handle, {kParams0, kParams1}, id, value);
}

int second_correction_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kSecondCorrection.getParam(handle, {kParams0, kParams1}, id, value);
}

int second_correction_process(isp_module_handle_t* handle, int /*unused*/, float real_temp, float* dst_temp) {
  return kSecondCorrection.process(handle, [=](Job job) { correctByVersion(job, real_temp, dst_temp); });
}

int init_second_correction_handle() {
  const SetUp setUp("second_correction");
  // The old handle goes down before the static block and table behind it are rewritten below.
  second_correction_destroy(&second_correction_handle);
  Params1& params = second_correction_priv_handle;
  params.correct_table_len = kCorrectTableWords;

  const Config config = Config::load();
  if (!config) return kFailed;
  config.section("second_correction", "second_correction_v2")
      .read({
          {"dist", params.dist},
          {"ta", params.ta},
          {"hum", params.hum},
          {"ems", params.ems},
          {"tu", params.tu},
      });

  // A short file must not be completed by the other gain's table.
  std::fill_n(second_cor_correct_table, kCorrectTableWords, 0);
  if (!readTable(File::second_correction_tau, std::span(second_cor_correct_table))) {
    return SetUp::refuse("fail to open tau.bin file!");
  }
  // nuc_table and env_param are not set here, yet correctTemperature reads both, so they must be
  // filled before a temperature is processed.
  params.correct_table = second_cor_correct_table;
  return second_correction_init(&second_correction_handle, 1, &params, &common_handle, nullptr, nullptr);
}

int destroy_second_correction_handle() {
  return second_correction_destroy(&second_correction_handle);
}

}  // namespace talov7::isp
