/*
 * Takes stripes out of a frame by applying one offset to each row (hbc) or column (vbc). Both
 * modules share the code: kRows and kColumns hold what differs, and correctFrame is instantiated
 * for either. On a due frame calibrate measures new offsets from the differences between a line's
 * pixels and the mean of the lines around it. The offsets stay in the module's block and serve the
 * following frames until the next measurement. setUpModule allocates them, so it has to run before
 * the first frame.
 */
#include "isp/modules/stripes.hpp"

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "talov7/isp/modules/hbc.hpp"
#include "talov7/isp/modules/vbc.hpp"

namespace talov7::isp {

constinit isp_module_handle_t hbc_handle;
constinit isp_module_handle_t vbc_handle;
constinit stripe_priv_handle_t hbc_priv_handle;
constinit stripe_priv_handle_t vbc_priv_handle;

namespace {

using Block = stripe_priv_handle_t;

/// All that tells the row module from the column module.
struct Direction {
  Axis axis;
  Module module;
  const char* section;
  const char* body;  ///< The function that the lines of a frame's correction name.
  const char* init;  ///< And those of the set-up's and the tear-down's handle checks.
  const char* destroy;
  const char* offsetsName;
  // The type comes from hbc_cal, so vbc_cal must keep the same signature.
  decltype(&hbc_cal) addOffsets;
  // Reported one after the other when a frame's lines have no pixels.
  const char* emptyLineErrors[4];
};

constexpr Direction kRows = {
    .axis = Axis::rows,
    .module = {.algorithm = Algorithm::hbc,
               .name = "hbc",
               .blockName = "hbc calibration",
               .destroyWithoutHandle = "handle is NULL\n"},
    .section = "hbc_v1",
    .body = "hbc_process1",
    .init = "hbc_init",
    .destroy = "hbc_destroy",
    .offsetsName = "row_cali_data",
    .addOffsets = hbc_cal,
    .emptyLineErrors = {"there is no more space!", "hbc calculate row y diff fail!",
                        "RC calibrate frame eachrow cali fail",
                        "calibrate_frame_eachrow_at_specified_frame_intervals fail!"},
};

constexpr Direction kColumns = {
    .axis = Axis::columns,
    .module = {.algorithm = Algorithm::vbc,
               .name = "vbc",
               .blockName = "vbc calibration",
               .destroyWithoutHandle = "handle is NULL\n"},
    .section = "vbc_v1",
    .body = "vbc_process1",
    .init = "vbc_init",
    .destroy = "vbc_destroy",
    .offsetsName = "col_cali_data",
    .addOffsets = vbc_cal,
    .emptyLineErrors = {"there is no more space!", "vbc_calculate_col_x_diff fail!",
                        "vbc_calibrate_frame_eachcol_cali fail",
                        "calibrate_frame_eachcol_at_specified_frame_intervals fail!"},
};

// One table serves both modules, because their blocks have the same type.
constexpr Param kParams[] = {
    {STRIPE_RESERVED, readOnly(field<&Block::reserved>)},
    {STRIPE_MEDIUM_FILTER_NUM, field<&Block::params, &stripe_params_t::medium_filter_num>},
    {STRIPE_THRESHOLD_DIFF, field<&Block::params, &stripe_params_t::threshold_diff>},
    {STRIPE_THRESHOLD_NUM, field<&Block::params, &stripe_params_t::threshold_num>},
    {STRIPE_FRAME_STEP_NUM, field<&Block::params, &stripe_params_t::frame_step_num>},
    {STRIPE_INTERLACE_NUM, field<&Block::params, &stripe_params_t::interlace_num>},
};

/// A frame seen as rows or as columns.
struct Lines {
  std::span<const Y14> frame;
  ImageSize size;
  Axis axis;

  int count() const { return static_cast<int>(lineCount(axis, size)); }
  int length() const { return static_cast<int>(lineLength(axis, size)); }

  Y14 at(std::size_t line, std::size_t position) const {
    return frame[axis == Axis::rows ? line * size.width + position : position * size.width + line];
  }

  /// The mean of the same position in the lines within reach, minus the pixel.
  std::int16_t difference(int line, int position, int reach) const {
    const int first = std::max(line - reach, 0);
    const int last = std::min(line + reach, count() - 1);
    std::uint32_t sum = 0;
    for (int other = first; other <= last; ++other) sum += at(other, position);
    return stripeDifference(sum, at(line, position), ExactMean(last - first));
  }
};

void calibrate(const Lines& lines, Block& block) {
  const StripeLimits limits = limitsOf(block.params);
  for (int line = 0; line < lines.count(); ++line) {
    std::int32_t sum = 0;
    std::int32_t count = 0;
    for (int position = 0; position < lines.length(); ++position) {
      if (++block.sample_count <= block.params.interlace_num) continue;
      block.sample_count = 0;
      const std::int16_t difference = lines.difference(line, position, block.params.medium_filter_num);
      // Differences outside the limits are left out of both sum and count, so they do not pull the
      // line's offset.
      if (!limits.admits(difference)) continue;
      sum += difference;
      ++count;
    }
    // Also reached when no difference was admitted; sum and count are then both 0. The old offset
    // is replaced in any case.
    block.offsets[line] = limits.offset(sum, count);
  }
}

template <const Direction& kDirection>
void correctFrame(Job job) {
  const Module& module = kDirection.module;
  Block& block = job.params<Block>();
  // Comes before the frame is counted, so a refused frame does not bring the next calibration
  // closer.
  if (block.offsets == nullptr) {
    fail({"data is NULL", kDirection.body});
    return;
  }
  module.debug({"frame_step_num = %d", kDirection.body}, block.params.frame_step_num);
  module.debug({"%s_input_data[100] = %d", kDirection.body}, module.name, probe(job.input()));

  const Lines lines = {job.input(), job.size(), kDirection.axis};
  // The call also advances frame_count, so it must be made once per frame. With frame_step_num 2,
  // frames 3, 6 and 9 are measured; with 0, every frame is.
  if (calibrationIsDue(block.frame_count, block.params)) {
    if (lines.length() == 0) {
      for (const char* text : kDirection.emptyLineErrors) fail({text, kDirection.body});
      return;
    }
    // Has to run before addOffsets, so that a measured frame is already corrected with its own
    // offsets.
    calibrate(lines, block);
  }
  const std::span offsets(block.offsets, lines.count());
  kDirection.addOffsets(job.input(), offsets, job.output(), job.size());

  // A frame without lines has no first offset to show.
  module.debug({"%s[0] = %d", kDirection.body}, kDirection.offsetsName, offsets.empty() ? 0 : offsets[0]);
  module.debug({"%s_output_data[100] = %d", kDirection.body}, module.name, probe(job.output()));
}

int setUpModule(const Direction& direction, isp_module_handle_t& handle, Block& block, Y14* input,
                Y14* output) {
  const SetUp setUp(direction.module.name);
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  // One offset per line of the common frame size, which must therefore be known before the set-up.
  if (!allocate(block.offsets, lineCount(direction.axis, common_handle.size()))) {
    return SetUp::refuse("there is no more space!", kNoMemory);
  }
  const Config config = Config::load();
  if (!config) return kFailed;

  readStripeParams(config, direction.axis, block.params);
  // Both counters start afresh, so a new set-up waits the full frame_step_num before it measures,
  // whatever was counted earlier.
  block.frame_count = 0;
  block.sample_count = 0;
  return direction.module.init(&handle, {0, &block, &common_handle, input, output}, Where(direction.init));
}

int tearDown(const Direction& direction, isp_module_handle_t& handle, Block& block) {
  const SetUp tearingDown;
  release(block.offsets);
  return direction.module.destroy(&handle, Where(direction.destroy));
}

}  // namespace

// Takes the axis because Direction is private to this file, while the function is also declared
// for other stages.
void readStripeParams(const Config& config, Axis axis, stripe_params_t& params) {
  const Direction& direction = axis == Axis::rows ? kRows : kColumns;
  config.section(direction.module.name, direction.section)
      .read({
          {"frame_step_num", params.frame_step_num},
          {"interlace_num", params.interlace_num},
          {"medium_filter_num", params.medium_filter_num},
          {"threshold_diff", params.threshold_diff},
          {"threshold_num", params.threshold_num},
      });
}

// Unlike init_hbc_handle, this allocates no offsets: priv must be a stripe_priv_handle_t whose
// offsets have room for one entry per row.
int hbc_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kRows.module.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int hbc_destroy(isp_module_handle_t* handle) {
  return kRows.module.destroy(handle);
}

int hbc_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kRows.module.setParam(handle, {kParams}, id, value);
}

int hbc_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kRows.module.getParam(handle, {kParams}, id, value);
}

int hbc_process(isp_module_handle_t* handle) {
  // The direction is a template argument, so the step needs no parameter besides the job.
  return kRows.module.process(handle, correctFrame<kRows>);
}

int init_hbc_handle(std::uint16_t* input, std::uint16_t* output) {
  return setUpModule(kRows, hbc_handle, hbc_priv_handle, input, output);
}

int destroy_hbc_handle() {
  return tearDown(kRows, hbc_handle, hbc_priv_handle);
}

// Here the caller's block needs one offset per column.
int vbc_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kColumns.module.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int vbc_destroy(isp_module_handle_t* handle) {
  return kColumns.module.destroy(handle);
}

int vbc_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kColumns.module.setParam(handle, {kParams}, id, value);
}

int vbc_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kColumns.module.getParam(handle, {kParams}, id, value);
}

int vbc_process(isp_module_handle_t* handle) {
  return kColumns.module.process(handle, correctFrame<kColumns>);
}

int init_vbc_handle(std::uint16_t* input, std::uint16_t* output) {
  return setUpModule(kColumns, vbc_handle, vbc_priv_handle, input, output);
}

int destroy_vbc_handle() {
  return tearDown(kColumns, vbc_handle, vbc_priv_handle);
}

}  // namespace talov7::isp
