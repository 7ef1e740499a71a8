/*
 * Translates each sample of a frame through nuc_table, in which two neighbouring sample values
 * share an entry. nuc_t_process passes the frame to mapFrame, which calls nuc_t_map and logs one
 * sample; nuc_t_map can also be called directly with a parameter block of the caller's own.
 * init_nuc_t_handle fills the global table from a file and has to run before the global handle is
 * used.
 */
#include "talov7/isp/modules/nuc_t.hpp"

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "isp/modules/radiometry.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit isp_module_handle_t nuc_t_handle;
constinit nuc_t_priv_handle_t nuc_t_priv_handle;
std::uint16_t nuc_table[kNucTableEntries];

namespace {

using Params = nuc_t_priv_handle_t;

constexpr Refusal kIncomplete = {"priv_handle or common_handle or input_data or output_data is NULL",
                                 kFailed};

constexpr Module kNucT = {
    .algorithm = Algorithm::nuc_t,
    .name = "nuct",
    .callsBack = true,
    .paramWithBadVersion = "param_id is not valid",
    .processWithoutCommon = kIncomplete,
    .processWithBadVersion = {"invalid version", kFailed},
    .processWithoutBlock = kIncomplete,
    .processWithoutData = kIncomplete,
};

constexpr Param kParams[] = {
    {NUC_T_TABLE, hiddenTablePointer<&Params::nuc_table>},
    {NUC_T_TABLE_LEN, field<&Params::nuc_table_len>},
};

/// Two passes take half the time of one, since the first can be vectorised and the second cannot.
TALOV7_VECTORISED void lookUp(std::span<const Y14> input, const std::uint16_t* table, std::uint16_t* output) {
  // Parks the index in output, so no further buffer is needed: 8000 and 8001 both become 4000, and
  // the second pass puts that entry in its place. Samples past the end of the table use its last
  // entry. Input and output may be one buffer, but the table must not overlap output.
  for (std::size_t i = 0; i < input.size(); ++i) output[i] = nucTableIndex(input[i]);
#pragma GCC unroll 8
  for (std::size_t i = 0; i < input.size(); ++i) output[i] = table[output[i]];
}

int mapFrame(Job job) {
  const Params& params = job.params<Params>();
  // Read before the mapping, which overwrites it when input and output are the same buffer.
  const int sample = probe(job.input());
  if (nuc_t_map(job.input().data(), &params, job.size().count(), job.output().data()) != kOk) return kFailed;
  // The table can still be null here, since nuc_t_map accepts an empty frame before it looks at
  // any pointer.
  if (kNucT.logs() && params.nuc_table != nullptr) {
    const int index = nucTableIndex(sample);
    printDebug({"nuct_input_data[100] = %d", job.step()}, sample);
    printDebug({"nuct_table[%d] = %d", job.step()}, index, params.nuc_table[index]);
    printDebug({"nuct_output_data[100] = %d", job.step()}, probe(job.output()));
  }
  return kOk;
}

}  // namespace

int nuc_t_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
               std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kNucT.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int nuc_t_destroy(isp_module_handle_t* handle) {
  return kNucT.destroy(handle);
}

int nuc_t_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kNucT.setParam(handle, {kParams}, id, value);
}

int nuc_t_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kNucT.getParam(handle, {kParams}, id, value);
}

int nuc_t_map(const std::uint16_t* input, const nuc_t_priv_handle_t* params, std::uint32_t count,
              std::uint16_t* output) {
  if (count == 0) return kOk;
  // Taken before the table pointer is checked and held until the look-up is done.
  const StateLock lock;
  if (input == nullptr || params == nullptr || params->nuc_table == nullptr || output == nullptr) {
    return fail("env_param or nuc_table or env_factor is invalid");
  }
  vectorised<lookUp>(std::span<const Y14>(input, count), params->nuc_table, output);
  return kOk;
}

int nuc_t_process(isp_module_handle_t* handle, int /*unused*/) {
  return kNucT.process(handle, mapFrame);
}

int init_nuc_t_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp;
  // The other gain's table would give believable but wrong temperatures.
  std::fill_n(nuc_table, kNucTableEntries, 0);
  // Set-up goes on without the file as well; entries that were not read keep the zero from the
  // line above.
  readTable(File::nuc_t, std::span(nuc_table));
  nuc_t_priv_handle = {nuc_table, kNucTableBytes};
  nuc_t_init(&nuc_t_handle, 0, &nuc_t_priv_handle, &common_handle, input, output, nullptr, nullptr);
  return kOk;
}

// nuc_table is a static array, so there is no memory to free along with the handle.
int nuc_t_destroy() {
  return nuc_t_destroy(&nuc_t_handle);
}

}  // namespace talov7::isp
