#include "talov7/isp/modules/bc.hpp"

#include <algorithm>
#include <numeric>
#include <optional>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit isp_module_handle_t bc_handle;
constinit bc_priv_handle_t bc_priv_handle;
std::uint16_t* brightness_table;
std::uint16_t* contrast_table;

namespace {

using Params = bc_priv_handle_t;
using Table = std::span<Y14, kY14Levels>;

constexpr Module kBc = {
    .algorithm = Algorithm::bc,
    .name = "bc",
    .initWithoutData = "data is null",
    .paramWithoutHandle = "data is NULL",
    .processWithBadVersion = {"version is not valid", kFailed},
    .processWithoutBlock = {"handle is NULL", kFailed},
};

constexpr int kHighestLevel = 255;

/// A level's distance from neutral, scaled so that both ends of the levels give the full range.
int fullScaleOffset(int level) {
  const int steps = level <= kNeutralLevel ? kNeutralLevel : kHighestLevel - kNeutralLevel;
  return (level - kNeutralLevel) * kY14Max / steps;
}

/// A 14-bit value and an offset of the same size add up within 16 bits, which keeps the vectors narrow.
Y14 shifted(int value, int offset) {
  return clampY14(static_cast<std::int16_t>(value + offset));
}

void update_brightness_table(int level, Table table) {
  const int offset = fullScaleOffset(level);
  kBc.debug("brightness_level = %d", level);
  kBc.debug("brightness_offset = %d", offset);
  kBc.debug("brightness_table[100] = %d", probe(std::span<Y14>(table)));
  for (int i = 0; i <= kY14Max; ++i) table[i] = shifted(i, offset);
  kBc.debug("brightness_table[100] = %d", probe(std::span<Y14>(table)));
}

/// More contrast stretches the values from `low` to `high` over the full range; less squeezes it into them.
void update_contrast_table(int level, Table table) {
  const int offset = fullScaleOffset(level) / 2;
  const int low = std::abs(offset);
  const int high = kY14Max - low;
  const int range = high - low;
  kBc.debug("contrast_level = %d", level);
  kBc.debug("contrast_offset = %d", offset);
  kBc.debug("low_index = %d", low);
  kBc.debug("high_index = %d", high);
  kBc.debug("range = %d", range);
  for (int i = 0; i <= kY14Max; ++i) {
    table[i] = clampY14(offset > 0 ? (i - low) * kY14Max / range : i * range / kY14Max + low);
  }
  kBc.debug("contrast_table[100] = %d", probe(std::span<Y14>(table)));
}

/// One of the two adjustments.
struct Control {
  const char* name;
  const char* setter;  ///< The step that sets the level, which its lines name.
  std::uint8_t Params::*level;
  std::uint16_t* Params::*table;
  void (*update)(int level, Table table);
};

constexpr Control kBrightness = {"brightness", "set_brightness_level", &Params::brightness_level,
                                 &Params::brightness_table, update_brightness_table};
constexpr Control kContrast = {"contrast", "set_contrast_level", &Params::contrast_level,
                               &Params::contrast_table, update_contrast_table};

int changeLevel(Params& params, const Control& control, int level) {
  if (level > kHighestLevel) return fail({"%s level is wrong", control.setter}, control.name);
  if (level == params.*control.level) return kOk;
  if (params.*control.table == nullptr) {
    fail({"data is NULL", control.setter});
    return fail({"update_%s_table failed", control.setter}, control.name);
  }
  control.update(level, Table(params.*control.table, kY14Levels));
  params.*control.level = static_cast<std::uint8_t>(level);
  return kOk;
}

template <const Control& Which>
int setLevel(Job job, const void* value) {
  if (changeLevel(job.params<Params>(), Which, loadValue<std::uint16_t>(value)) == kOk) return kOk;
  return fail({"set_%s_level failed", "bc_set_param"}, Which.name);
}

constexpr Param kParams[] = {
    {BC_BRIGHTNESS_LEVEL, {setLevel<kBrightness>, field<&Params::brightness_level>.get}},
    {BC_CONTRAST_LEVEL, {setLevel<kContrast>, field<&Params::contrast_level>.get}},
    {BC_BRIGHTNESS_TABLE, writeOnly(tablePointer<&Params::brightness_table>)},
    {BC_CONTRAST_TABLE, writeOnly(tablePointer<&Params::contrast_table>)},
};

/// The offset of a table that only adds one, as every brightness table and the neutral contrast table do. It
/// asks the table rather than its level, because a caller may have supplied or changed it.
std::optional<std::int16_t> offsetOf(const Y14* table) {
  const auto offset = static_cast<std::int16_t>(clampY14(table[0]) + clampY14(table[kY14Max]) - kY14Max);
  Y14 differences = 0;
  for (std::int16_t i = 0; i <= kY14Max; ++i) differences |= table[i] ^ shifted(i, offset);
  return differences == 0 ? std::optional(offset) : std::nullopt;
}

/// Looks the samples up in a table, or adds its offset where it has one.
void applyTable(const Y14* table, std::optional<std::int16_t> offset, std::span<const Y14> in,
                std::span<Y14> out) {
  const std::int16_t added = offset.value_or(0);
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = shifted(clampY14(in[i]), added);
  if (offset) return;
#pragma GCC unroll 8
  for (Y14& sample : out) sample = table[sample];
}

/// Recognising and adding an offset costs a fraction of the look-ups, which do not vectorise. Two offsets, as
/// the neutral levels and every brightness give, take one pass together.
TALOV7_VECTORISED void mapThrough(const Y14* brightness, const Y14* contrast, std::span<const Y14> in,
                                  std::span<Y14> out) {
  const std::optional<std::int16_t> brighter = offsetOf(brightness);
  const std::optional<std::int16_t> stronger = offsetOf(contrast);
  if (brighter && stronger) {
    // The first table gives 0 to 16383; the second adds its offset and cuts to 0 to 16383. So a sample gains
    // both offsets and is cut to 0 to 16383 moved by the second offset, kept within 0 to 16383. Cutting the
    // sum of the offsets to -16384 to 16383 changes nothing, since beyond that it took every sample to a
    // bound already, and it keeps each sample's sum within 16 bits.
    const auto offset = static_cast<std::int16_t>(std::clamp(*brighter + *stronger, -kY14Max - 1, kY14Max));
    const auto low = static_cast<std::int16_t>(std::max<int>(*stronger, 0));
    const auto high = static_cast<std::int16_t>(std::min<int>(kY14Max + *stronger, kY14Max));
    for (std::size_t i = 0; i < in.size(); ++i) {
      const auto sum = static_cast<std::int16_t>(clampY14(in[i]) + offset);
      out[i] = static_cast<Y14>(std::min(std::max(sum, low), high));
    }
    return;
  }
  applyTable(brightness, brighter, in, out);
  applyTable(contrast, stronger, out, out);
}

void adjustFrame(Job job) {
  const Params& params = job.params<Params>();
  kBc.debug({"bc_input_data[100] = %d", job.step()}, probe(job.input()));
  for (const Control& control : {kBrightness, kContrast}) {
    if (params.*control.table != nullptr) continue;
    fail({"data is NULL", job.step()});
    fail({"correct_inputdata_according_%s_table failed", job.step()}, control.name);
    return;
  }
  // What the brightness table makes of the probed sample, computed first because the output may be the input
  // and one pass of two offsets leaves nothing between the tables.
  const std::span<const Y14> input = job.input();
  constexpr std::size_t kProbed = 100;  // The sample that `probe` shows.
  const int brighted = input.size() > kProbed ? params.brightness_table[clampY14(input[kProbed])] : 0;
  vectorised<mapThrough>(params.brightness_table, params.contrast_table, input, job.output());
  kBc.debug({"brighted_data[100] = %d", job.step()}, brighted);
  kBc.debug({"bc_output_data[100] = %d", job.step()}, probe(job.output()));
}

void releaseTables() {
  release(brightness_table);
  release(contrast_table);
  bc_priv_handle.brightness_table = bc_priv_handle.contrast_table = nullptr;
}

void applyConfiguredLevel(Section section, const char* key, bc_param_t id, const std::uint8_t& stored) {
  const std::optional<double> number = section[key].number();
  if (!number) return;
  const auto level = fromConfig<std::uint16_t>(*number);
  bc_set_param(&bc_handle, id, &level);
  console::log("%s: %d", key, stored);
}

}  // namespace

int bc_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
            std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kBc.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int bc_destroy(isp_module_handle_t* handle) {
  return kBc.destroy(handle);
}

int bc_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kBc.setParam(handle, {kParams}, id, value);
}

int bc_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kBc.getParam(handle, {kParams}, id, value);
}

int bc_process(isp_module_handle_t* handle, int /*unused*/) {
  return kBc.process(handle, adjustFrame);
}

int init_bc_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("bc");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is null");
  if (!allocate(brightness_table, kY14Levels) || !allocate(contrast_table, kY14Levels)) {
    releaseTables();
    return SetUp::refuse("there is no more space", kNoMemory);
  }
  for (Y14* table : {brightness_table, contrast_table}) std::iota(table, table + kY14Levels, Y14{0});
  // The levels must be those of the new tables, or setting the previous level again would be skipped.
  Params& params = bc_priv_handle;
  params = {kNeutralLevel, kNeutralLevel, brightness_table, contrast_table};
  const Config config = Config::load();
  if (!config) return kFailed;

  bc_init(&bc_handle, 0, &params, &common_handle, input, output, nullptr, nullptr);
  const Section section = config.section("bc", "bc_v1");
  applyConfiguredLevel(section, "brightness_level", BC_BRIGHTNESS_LEVEL, params.brightness_level);
  applyConfiguredLevel(section, "contrast_level", BC_CONTRAST_LEVEL, params.contrast_level);
  return kOk;
}

int destroy_bc_handle() {
  const SetUp setUp;
  releaseTables();
  return bc_destroy(&bc_handle);
}

}  // namespace talov7::isp
