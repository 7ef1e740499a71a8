/*
 * Sets up, tunes and runs a tone-mapping module that exists in three versions, each with its own
 * parameter block. The version stored in the handle picks the parameter table, the level rule and
 * the mapping function. Callers either initialise a handle of their own through `agc_init`, or let
 * `setUpAgc` bind the shared `agc_handle` to one of the global blocks and fill that block from the
 * configuration. Parameters can then be changed by id, and `agc_process` or `mapTones` handles a
 * frame. Levels are presets for the first two versions, while the third treats its level as an
 * ordinary field.
 */
#include "isp/modules/agc.hpp"

#include "isp/core/set_up.hpp"

namespace talov7::isp {

// `constinit` makes the compiler reject an initialiser that would have to run at start-up, so
// these objects hold their starting values before any global constructor could use them.
constinit isp_module_handle_t agc_handle;
constinit agc_priv_handle_1_t agc_priv_handle_1;
constinit agc_priv_handle_2_t agc_priv_handle_2;

namespace {

using Params1 = agc_priv_handle_1_t;
using Params2 = agc_priv_handle_2_t;
using Params3 = agc_priv_handle_3_t;

// Valid levels run from 0 to 2; the setters refuse 3 and above.
constexpr std::uint32_t kPresets = 3;
constexpr std::uint32_t kPresetStep = 10;

// Goes back through the public setter with the job's own handle, which looks at the version again.
// That is why one function serves the level entries of both the first and the second table.
int setLevel(Job job, const void* value) {
  return agc_set_level(&job.handle(), loadValue<std::uint32_t>(value));
}

// The level is written through `setLevel`, so that its range is checked, but read back as a plain
// field.
constexpr Param kParams1[] = {
    {AGC1_LEVEL, {setLevel, field<&Params1::level>.get}},
    {AGC1_DISCARD_RATIO, field<&Params1::discardRatio>},
    {AGC1_STEP_THD_RATIO, field<&Params1::stepThdRatio>},
    {AGC1_RANGE_GAIN, field<&Params1::rangeGain>},
    {AGC1_ALPHA_RATIO, field<&Params1::alphaRatio>},
    {AGC1_OFFSET_RATIO, field<&Params1::offsetRatio>},
    {AGC1_MAP_FRESH_RATE, field<&Params1::map_fresh_rate>},
};

// Writing the level also overwrites the range gain and six ratios below, so a caller who wants a
// preset with one value changed must write the level first and that value after it.
constexpr Param kParams2[] = {
    {AGC2_LEVEL, {setLevel, field<&Params2::level>.get}},
    {AGC2_HIGH_DISCARD_RATIO, field<&Params2::highDiscardRatio>},
    {AGC2_LOW_DISCARD_RATIO, field<&Params2::lowDiscardRatio>},
    {AGC2_MAX_STEP_THD_RATIO, field<&Params2::maxStepThdRatio>},
    {AGC2_MIN_STEP_THD_RATIO, field<&Params2::minStepThdRatio>},
    {AGC2_MAP_LOW_LIMIT, field<&Params2::maplowlimit>},
    {AGC2_MAP_UP_LIMIT, field<&Params2::mapuplimit>},
    {AGC2_RANGE_GAIN, field<&Params2::rangeGain>},
    {AGC2_ALPHA_RATIO, field<&Params2::alphaRatio>},
    {AGC2_OFFSET_RATIO, field<&Params2::offsetRatio>},
    {AGC2_MAP_FRESH_RATE, field<&Params2::map_fresh_rate>},
};

// The level here is a plain field: it selects no preset, and `agc_set_level` refuses this version.
constexpr Param kParams3[] = {
    {AGC3_LEVEL, field<&Params3::level>},
    {AGC3_GREY_CONTROL, field<&Params3::grey_control>},
    {AGC3_BORDER, field<&Params3::border>},
    {AGC3_PLATFORM_TYPE, field<&Params3::platform_type>},
    {AGC3_VACANT_STATUS, field<&Params3::vacant_flatform_value_calculate_status>},
    {AGC3_DP_CONTROL, field<&Params3::dp_control>},
    {AGC3_GAP_ROW, field<&Params3::gap_row>},
    {AGC3_GAP_COL, field<&Params3::gap_col>},
    {AGC3_START_ROW, field<&Params3::start_row>},
    {AGC3_START_COL, field<&Params3::start_col>},
    {AGC3_END_ROW, field<&Params3::end_row>},
    {AGC3_END_COL, field<&Params3::end_col>},
    {AGC3_DEMARCATION_POINT, field<&Params3::demarcation_point>},
    {AGC3_LOW_THROW_PERCENTAGE, field<&Params3::percentage_of_low_throw_point>},
    {AGC3_HIGH_THROW_PERCENTAGE, field<&Params3::percentage_of_high_throw_point>},
    {AGC3_LINEAR_BEGIN_PERCENTAGE, field<&Params3::percentage_of_linear_map_begin_point>},
    {AGC3_LINEAR_END_PERCENTAGE, field<&Params3::percentage_of_linear_map_end_point>},
    {AGC3_DEMARCATION_PERCENTAGE, field<&Params3::percentage_of_demarcation_point>},
    {AGC3_WEIGHT_OF_LINE, field<&Params3::weight_of_line>},
    {AGC3_CUT_OFF_PLATFORM, field<&Params3::cut_off_platform_value>},
    {AGC3_LOW_PLATFORM_LOWER_LIMIT, field<&Params3::lower_limit_of_low_platform_value>},
    {AGC3_LOW_PLATFORM_UPPER_LIMIT, field<&Params3::upper_limit_of_low_platform_value>},
    {AGC3_HIGH_PLATFORM_LOWER_LIMIT, field<&Params3::lower_limit_of_high_platform_value>},
    {AGC3_HIGH_PLATFORM_UPPER_LIMIT, field<&Params3::upper_limit_of_high_platform_value>},
    {AGC3_LOW_TEMPERATURE_PLATFORM_RATIO,
     field<&Params3::ratio_between_high_and_low_platform_value_of_low_temperature>},
    {AGC3_HIGH_TEMPERATURE_PLATFORM_RATIO,
     field<&Params3::ratio_between_high_and_low_platform_value_of_high_temperature>},
    {AGC3_VACANT_PLATFORM_RATIO, field<&Params3::ratio_between_vacant_and_low_platform_value>},
    {AGC3_LOW_TEMPERATURE_GAIN, field<&Params3::gain_max_of_low_temperature>},
    {AGC3_HIGH_TEMPERATURE_GAIN, field<&Params3::gain_max_of_high_temperature>},
    {AGC3_DARK_SATURATION, field<&Params3::dark_saturation>},
    {AGC3_BRIGHT_SATURATION, field<&Params3::bright_saturation>},
    {AGC3_BOS, field<&Params3::bos>},
    {AGC3_STEADY_IIR, field<&Params3::infinite_impulse_response_of_steady_state>},
    {AGC3_DYNAMIC_IIR, field<&Params3::infinite_impulse_response_of_dynamic_state>},
    {AGC3_IIR, field<&Params3::infinite_impulse_response>},
    {AGC3_IIR_THRESHOLD, field<&Params3::threshold_of_infinite_impulse_response>},
    {AGC3_DEMARCATION_IIR, field<&Params3::infinite_impulse_response_of_demarcation_point>},
    {AGC3_GREYSCALE_NUMBER_THRESHOLD, field<&Params3::greyscale_number_threshold>},
    {AGC3_DEMARCATION_STEP_THRESHOLD, field<&Params3::threshold_between_newdp_and_lastdp>},
};

// Records the level and leaves the other parameters of the block as they were, unlike `setLevel2`.
int setLevel1(Params1& params, std::uint32_t level) {
  // The level is unsigned, so a caller's -1 arrives as 4294967295 and is refused here too.
  if (level >= kPresets) {
    // A refusal, printed through the debug hook whatever the log flag says.
    printDebug({"level is not exist", "agc_set_level"});
    return kFailed;
  }
  params.level = level;
  if (level > 0) kAgc.debug({"set  AGC1_LEVEL%d", "agc_set_level"}, level + 1);
  return kOk;
}

// Derives seven parameters from the level. Level 1 gives a range gain of 10 * (1 + 1) = 20 and
// sets all six ratios to 20.0. The map limits and the refresh rate keep their values.
int setLevel2(Params2& params, std::uint32_t level) {
  if (level >= kPresets) return fail({"level is not exist", "agc_set_level"});
  params.level = level;
  params.rangeGain = kPresetStep * (level + 1);
  // Reads the range gain just stored, so this must follow that assignment.
  params.highDiscardRatio = params.lowDiscardRatio = params.maxStepThdRatio = params.minStepThdRatio =
      params.alphaRatio = params.offsetRatio = static_cast<float>(params.rangeGain);
  kAgc.debug({"set  AGC2_LEVEL%d", "agc_set_level"}, level + 1);
  return kOk;
}

}  // namespace

int agc_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kAgc.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int agc_destroy(isp_module_handle_t* handle) {
  return kAgc.destroy(handle);
}

int agc_set_level(isp_module_handle_t* handle, std::uint32_t level) {
  const StateLock lock;
  // Must come before the job is made, which takes the handle by reference and leads to its block.
  if (handle == nullptr || handle->priv_handle == nullptr) return fail("handle is NULL");
  const Job job(*handle);
  kAgc.debug("version = %d", job.version());
  kAgc.debug("priv_handle = %x", job.blockAddress());
  if (job.version() == AGC_VERSION_1) return setLevel1(job.params<Params1>(), level);
  if (job.version() == AGC_VERSION_2) return setLevel2(job.params<Params2>(), level);
  return fail("version is not exist");
}

int agc_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kAgc.setParam(handle, {kParams1, kParams2, kParams3}, id, value);
}

int agc_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  const StateLock lock;
  // The log lines read the handle, so they are skipped for null arguments; `getParam` still
  // receives those and decides the result.
  if (handle != nullptr && value != nullptr) {
    kAgc.debug("version = %d", handle->version);
    if (handle->version == AGC_VERSION_1) kAgc.debug("param_id = %d", id);
  }
  return kAgc.getParam(handle, {kParams1, kParams2, kParams3}, id, value);
}

// For callers that need only the status; whether a frame was mapped is dropped.
int agc_process(isp_module_handle_t* handle) {
  bool mapped = false;
  return mapTones(handle, mapped);
}

// The return value is the status of the module call, while `mapped` carries the answer of the
// version's own function.
int mapTones(isp_module_handle_t* handle, bool& mapped) {
  // The version is the index, so the order of the functions must follow the version values.
  static constexpr bool (*kVersions[])(Job) = {agc1_process, agc2_process, agc3_process};
  // Cleared first, so that the caller reads false whenever the call ends without running the
  // function below.
  mapped = false;
  return kAgc.process(handle, [&mapped](Job job) { mapped = kVersions[job.version()](job); });
}

// Checks the buffers and loads the configuration before touching the shared handle, so either
// failure leaves the handle as it was. `version` also indexes the section names, whose order must
// match its values.
int setUpAgc(agc_version_t version, void* block, Y14* input, Y14* output,
             const std::function<void(Section)>& read) {
  constexpr const char* kSections[] = {"agc_v1", "agc_v2", "agc_v3"};
  const SetUp setUp("agc");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  const Config config = Config::load();
  if (!config) return kFailed;

  agc_init(&agc_handle, version, block, &common_handle, input, output, nullptr, nullptr);
  // Runs after the initialisation, so the configured values are the last ones written to the
  // block.
  read(config.section("agc", kSections[version]));
  return kOk;
}

// The level is not among the values read from the section. The lambda may capture by reference
// because `setUpAgc` calls it before returning.
int init_agc_handle_1(std::uint16_t* input, std::uint16_t* output) {
  Params1& params = agc_priv_handle_1;
  return setUpAgc(AGC_VERSION_1, &params, input, output, [&](Section section) {
    section.read({
        {"discardRatio", params.discardRatio},
        {"stepThdRatio", params.stepThdRatio},
        {"rangeGain", params.rangeGain},
        {"alphaRatio", params.alphaRatio},
        {"offsetRatio", params.offsetRatio},
        {"map_fresh_rate", params.map_fresh_rate},
    });
  });
}

// As for the first version, the level is not read, and the ratios come singly from the section
// instead of from a preset.
int init_agc_handle_2(std::uint16_t* input, std::uint16_t* output) {
  Params2& params = agc_priv_handle_2;
  return setUpAgc(AGC_VERSION_2, &params, input, output, [&](Section section) {
    section.read({
        {"highDiscardRatio", params.highDiscardRatio},
        {"lowDiscardRatio", params.lowDiscardRatio},
        {"maxStepThdRatio", params.maxStepThdRatio},
        {"minStepThdRatio", params.minStepThdRatio},
        {"maplowlimit", params.maplowlimit},
        {"mapuplimit", params.mapuplimit},
        {"rangeGain", params.rangeGain},
        {"alphaRatio", params.alphaRatio},
        {"offsetRatio", params.offsetRatio},
        {"map_fresh_rate", params.map_fresh_rate},
    });
  });
}

// All versions share `agc_handle`, so this releases whichever one was set up last.
int destroy_agc_handle() {
  const SetUp setUp;
  agc_priv_handle_3.detail_data = nullptr;  // The release frees it next.
  return agc_destroy(&agc_handle);
}

}  // namespace talov7::isp
