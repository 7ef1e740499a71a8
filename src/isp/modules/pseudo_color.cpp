/*
 * Colours a frame by looking up the level of each sample in a table of three-byte entries.
 * color_type decides the output: YUV 4:2:2 with two bytes per pixel, or the table's three bytes as
 * they are. colourFrame checks the parameters and passes the frame to codePairs or codeThreeBytes.
 * The parameter block points at a table and does not hold one, so setting PSEUDO_COLOR_TABLE
 * rewrites the table behind the pointer, which after set-up is the global white-hot one.
 */
#include "talov7/isp/modules/pseudo_color.hpp"

#include <algorithm>
#include <cstring>

#include "ir/yuv_palette.hpp"
#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

using Params = pseudo_priv_handle_t;

constexpr std::uint8_t kNoColour = 128;
constexpr PseudoTable kWhiteHot =
    ir::paletteThrough({0, 255}, {{0, kNoColour, kNoColour}, {255, kNoColour, kNoColour}});

// Levels and colours belong together by position: the fourth level, 32, has the colour {32, 190,
// 143}. Both lists need the same length.
constexpr int kRampLevels[] = {0, 1, 2, 32, 64, 96, 128, 160, 192, 224, 254, 255};
constexpr ir::YuvColour kRampColours[] = {
    {0, 128, 128},  {0, 128, 128},  {3, 140, 126},  {32, 190, 143}, {60, 183, 186},  {83, 158, 211},
    {112, 78, 213}, {144, 47, 200}, {181, 27, 180}, {215, 32, 157}, {252, 119, 130}, {254, 123, 129},
};

constexpr Module kPseudo = {
    .algorithm = Algorithm::pseudo,
    .name = nullptr,
    .blockName = "pseudo",
    .timingName = "pseudo",
    .callsBack = true,
    .initWithoutData = "data is null",
    .processWithBadVersion = {"version is not valid", kFailed},
    .processWithoutData = {"handle is NULL", kOk},
};

int copyEntries(Job job, const void* from, void* to) {
  const Params& params = job.params<Params>();
  if (params.table == nullptr) return fail({"data is null", job.step()});
  // A count of 16 moves 48 bytes, and the caller's buffer has to be that large. The minimum
  // protects the table when entry_count was written straight into the block, past the check in
  // setEntryCount. memmove allows for a caller who passes the table itself.
  std::memmove(to, from, std::min(params.entry_count, kPseudoTableEntries) * kThreeBytes);
  return kOk;
}

int setTable(Job job, const void* value) {
  return copyEntries(job, value, job.params<Params>().table);
}

int getTable(Job job, void* value) {
  return copyEntries(job, job.params<Params>().table, value);
}

// The count limits how much setTable and getTable copy, so it has to be set before them. One that
// is too large is refused and the old one stays.
int setEntryCount(Job job, const void* value) {
  const auto count = loadValue<std::uint32_t>(value);
  if (count > kPseudoTableEntries) return fail({"entry count is not valid", job.step()});
  job.params<Params>().entry_count = count;
  return kOk;
}

constexpr Param kParams[] = {
    {PSEUDO_COLOR_TYPE, field<&Params::color_type>},
    {PSEUDO_COLOR_MODE, field<&Params::color_mode>},
    {PSEUDO_COLOR_TABLE, {setTable, getTable}},
    {PSEUDO_COLOR_ENTRY_COUNT, {setEntryCount, field<&Params::entry_count>.get}},
};

/// What the white-hot table gives, without the look-ups.
TALOV7_VECTORISED void codeAsGrey(std::span<const Y14> in, std::span<std::uint16_t> out) {
  // The low byte is the luma and the high byte the chroma, which is 128 for blue and red alike:
  // level 200 gives 0x80C8.
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = ir::paletteLevel(in[i]) | kNoColour << 8;
}

void codePairs(Job job, const std::uint8_t* table) {
  // Compares contents, not addresses, because the global white-hot table can be rewritten through
  // the parameters.
  if (std::equal(kWhiteHot.begin(), kWhiteHot.end(), table)) {
    vectorised<codeAsGrey>(job.input(), job.output());
  } else {
    ir::codeAsYuv422(job.input(), table, asBytes(job.output().data()));
  }
  kPseudo.debug({"pseudo_output_data[100] = %d", job.step()}, probe(job.output()));
}

int codeThreeBytes(Job job, const std::uint8_t* table) {
  const std::span<const Y14> in = job.input();
  std::uint8_t* const out = asBytes(job.output().data());
  // Three bytes per pixel are more than a buffer of 16-bit samples holds: 100 pixels need 300
  // bytes, not 200.
  if (overruns(out, in.size() * kThreeBytes)) return fail({"frame buffer is too small", job.step()});
  for (std::size_t i = 0; i < in.size(); ++i) {
    // The clamp keeps samples beyond 14 bits inside the table. Output must not share the input's
    // buffer: pixel 1 goes to bytes 3 to 5, where sample 2 would still be waiting to be read.
    std::copy_n(table + ir::paletteLevel(clampY14(in[i])) * kThreeBytes, kThreeBytes, out + i * kThreeBytes);
  }
  constexpr std::size_t kShown = 300;
  if (in.size() * kThreeBytes > kShown) {
    kPseudo.debug({"pseudo_output_data[300]red = %d", job.step()}, out[kShown]);
    kPseudo.debug({"pseudo_output_data[301]green = %d", job.step()}, out[kShown + 1]);
    kPseudo.debug({"pseudo_output_data[302]blue = %d", job.step()}, out[kShown + 2]);
  }
  return kOk;
}

// A wrong type or a missing table is reported but returns kOk, whereas a buffer that is too small
// for three bytes per pixel returns a failure.
int colourFrame(Job job) {
  const Params& params = job.params<Params>();
  if (params.color_type != PSEUDO_COLOR_YUV422 && params.color_type != PSEUDO_COLOR_THREE_BYTES) {
    fail({"pseudo color type is not valid", job.step()});
    return kOk;
  }
  kPseudo.debug({"pseudo_input_data[100] = %d", job.step()}, probe(job.input()));
  if (params.table == nullptr) {
    fail({"data is null", job.step()});
    return kOk;
  }
  if (params.color_type == PSEUDO_COLOR_THREE_BYTES) return codeThreeBytes(job, params.table);
  codePairs(job, params.table);
  return kOk;
}

}  // namespace

constinit isp_module_handle_t pseudo_handle;
constinit pseudo_priv_handle_t pseudo_priv_handle;
constinit PseudoTable yuv_table_white_hot = kWhiteHot;
constinit PseudoTable yuv_table = ir::paletteThrough(kRampLevels, kRampColours);

int pseudo_color_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
                      std::uint16_t* input, std::uint16_t* output, isp_callback_t callback,
                      void* callback_arg) {
  return kPseudo.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int pseudo_color_destroy(isp_module_handle_t* handle) {
  return kPseudo.destroy(handle);
}

int pseudo_color_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kPseudo.setParam(handle, {kParams}, id, value);
}

int pseudo_color_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kPseudo.getParam(handle, {kParams}, id, value);
}

int pseudo_color_process(isp_module_handle_t* handle, int /*unused*/) {
  return kPseudo.process(handle, colourFrame);
}

int init_pseudo_color_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp;
  // Points back at the white-hot table but does not restore its entries, so changes made through
  // PSEUDO_COLOR_TABLE outlast a new set-up.
  pseudo_priv_handle = {.color_type = PSEUDO_COLOR_YUV422,
                        .color_mode = 1,
                        .table = yuv_table_white_hot.data(),
                        .entry_count = kPseudoTableEntries};
  pseudo_color_init(&pseudo_handle, 0, &pseudo_priv_handle, &common_handle, input, output, nullptr, nullptr);
  return kOk;
}

int destroy_pseudo_color_handle() {
  return pseudo_color_destroy(&pseudo_handle);
}

}  // namespace talov7::isp
