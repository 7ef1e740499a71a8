// Temporal noise reduction: the handle, its parameters and its set-up. The filters are in tnr_steps.cpp.

#include "isp/modules/tnr.hpp"

#include <array>

#include "isp/core/set_up.hpp"

namespace talov7::isp {

constinit isp_module_handle_t tnr_handle;
constinit tnr_priv_handle_t tnr_priv_handle;
// These globals own the buffers, and tnr_priv_handle holds copies of the pointers. Whoever
// allocates or releases one must update both, as allocateFrames and destory_tnr_handle do.
float* iir_row_array;
std::uint16_t* last_frame;
std::uint16_t* current_frame;
std::uint16_t* last_frame_filtered_data_of_small_matrix;
std::uint16_t* last_frame_filtered_data_of_big_matrix;
std::uint16_t* current_frame_filtered_data_of_small_matrix;
std::uint16_t* current_frame_filtered_data_of_big_matrix;

namespace {

using Block = tnr_priv_handle_t;
using BlockV0 = tnr_v0_priv_handle_t;
using Band = Temporal_horizontal_band_correction;
using Pixel = Temporal_pixel_correction;

/// No configuration file is long enough to list more.
constexpr std::size_t kMaxWeights = 4096;

// The lower threshold has two entries because its types differ by direction: it is set from a
// std::uint8_t but read in the field's own type. The other thresholds and the weights use
// std::uint32_t both ways.
constexpr Param kParamsV0[] = {
    {TNR_V0_RESERVED, readOnly(field<&BlockV0::reserved>)},
    {TNR_V0_SMALL_CHANGE_WEIGHT, fieldAs<std::uint32_t, &BlockV0::small_change_weight>},
    {TNR_V0_LARGE_CHANGE_WEIGHT, fieldAs<std::uint32_t, &BlockV0::large_change_weight>},
    {TNR_V0_UPPER_THRESHOLD, fieldAs<std::uint32_t, &BlockV0::upper_threshold>},
    {TNR_V0_LOWER_THRESHOLD, writeOnly(fieldAs<std::uint8_t, &BlockV0::lower_threshold>)},
    {TNR_V0_LOWER_THRESHOLD, readOnly(field<&BlockV0::lower_threshold>)},
};

/// Appends the four ids of the curve that `Members` lead to.
template <auto... Members>
constexpr void addCurve(Param*& next, std::uint32_t firstId) {
  *next++ = {firstId, field<Members..., &IIR_COEF::kmax>};
  *next++ = {firstId + 1, field<Members..., &IIR_COEF::kmin>};
  *next++ = {firstId + 2, field<Members..., &IIR_COEF::delta_max>};
  *next++ = {firstId + 3, field<Members..., &IIR_COEF::delta_min>};
}

constexpr auto kParams = [] {
  // Two thresholds and five curves of four ids make 22 entries. The size is taken from the last
  // id, which equals the count as long as the ids run from 1 without gaps. As the table is built
  // at compile time, writing past its end would not compile.
  std::array<Param, TNR_HIGH_PIXEL_CURVE + 3> table{};
  Param* next = table.data();
  *next++ = {TNR_BAND_THRESHOLD_DIFF, field<&Block::band, &Band::threshold_diff>};
  *next++ = {TNR_BAND_THRESHOLD_NUM_RATIO, field<&Block::band, &Band::threshold_num_ratio>};
  addCurve<&Block::band, &Band::iir_coef>(next, TNR_BAND_CURVE);
  addCurve<&Block::pixel, &Pixel::low_frequency_component_small_matrix_delta_iir_coef>(
      next, TNR_LOW_SMALL_MATRIX_CURVE);
  addCurve<&Block::pixel, &Pixel::low_frequency_component_big_matrix_delta_iir_coef>(
      next, TNR_LOW_BIG_MATRIX_CURVE);
  addCurve<&Block::pixel, &Pixel::high_frequency_component_small_matrix_delta_iir_coef>(
      next, TNR_HIGH_SMALL_MATRIX_CURVE);
  addCurve<&Block::pixel, &Pixel::high_frequency_component_pixel_delta_delta_iir_coef>(next,
                                                                                       TNR_HIGH_PIXEL_CURVE);
  return table;
}();

/// The module as it answers for this id: version 1 has its own words for one that it does not know.
Module moduleFor(const isp_module_handle_t* handle, std::uint32_t id) {
  // A copy, so that the changed wording does not reach the shared kTnr.
  Module module = kTnr;
  if (handle != nullptr && handle->version == 1) {
    module.paramWithBadId = id == 0 ? "version is out of range!" : "param_id is out of range!";
  }
  return module;
}

/// A frame of the set-up, and the block's pointer to it.
struct Frame {
  Y14** owner;
  Y14* Block::*inBlock;
};

// Set-up and tear-down both walk this table, so a new frame buffer needs just one more entry here
// besides its global and its field.
constexpr Frame kFrames[] = {
    {&last_frame, &Block::last_frame},
    {&current_frame, &Block::current_frame},
    {&last_frame_filtered_data_of_small_matrix, &Block::last_frame_filtered_data_of_small_matrix},
    {&last_frame_filtered_data_of_big_matrix, &Block::last_frame_filtered_data_of_big_matrix},
    {&current_frame_filtered_data_of_small_matrix, &Block::current_frame_filtered_data_of_small_matrix},
    {&current_frame_filtered_data_of_big_matrix, &Block::current_frame_filtered_data_of_big_matrix},
};

bool allocateFrames(Block& block) {
  for (const Frame& frame : kFrames) {
    // Stops at the first failure and leaves the earlier buffers in place; the caller clears them
    // through refuseForMemory.
    if (!allocate(*frame.owner, imageSamples())) return false;
    block.*frame.inBlock = *frame.owner;
  }
  // One float per row of the frame, unlike the buffers above, which hold a whole image.
  if (!allocate(iir_row_array, common_handle.height)) return false;
  block.iir_row_array = iir_row_array;
  return true;
}

int refuseForMemory(const char* reason) {
  // Releases whatever the set-up had obtained so far, so no half-filled block stays behind.
  destory_tnr_handle();
  return SetUp::refuse(reason, kNoMemory);
}

void readCurve(Section parent, IIR_COEF& curve) {
  parent["iir_coef"].read({
      {"kmax", curve.kmax},
      {"kmin", curve.kmin},
      {"delta_max", curve.delta_max},
      {"delta_min", curve.delta_min},
  });
}

/// The echo names the window, which the keys do not.
void readSize(Section section, const char* window, MatrixSize& size) {
  const auto readSide = [&](const char* key, std::uint16_t& side) {
    const std::optional<double> number = section[key].number();
    // A key that is missing or not a number leaves the side as it was.
    if (!number) return;
    side = fromConfig<std::uint16_t>(*number);
    console::log("%s_%s: %d", window, key, side);
  };
  readSide("matrix_height", size.height);
  readSide("matrix_width", size.width);
}

/// An unsound window becomes the pixel alone. Unlike a window without weights, that one still sees motion.
void readWeights(Section section, const char* name, MatrixSize& size, std::span<std::uint8_t> weights,
                 Where where) {
  const std::size_t listed = section.readList(name, weights);
  // Odd sides give the window a middle pixel. A 3 by 3 window with 9 weights is accepted; 3 by 3
  // with 8 weights, or 4 by 4 with 16, is not.
  const bool centred = size.height % 2 == 1 && size.width % 2 == 1;
  // The product is formed in std::size_t, as two 16-bit sides could overflow an int. listed can
  // exceed what the span holds, hence the second comparison.
  if (centred && listed == std::size_t{size.height} * size.width && listed <= weights.size()) return;
  // A configuration without this section falls back without a report.
  if (section) fail({"%s does not fit a window of odd sides", where}, name);
  size = {1, 1};
  // Needs room for at least one weight. Entries that the list left behind this one do no harm,
  // since the window is now 1 by 1.
  weights[0] = 1;
}

void filterFrame(Job job) {
  const isp_module_handle_t& handle = job.handle();
  // The version decides the type of the block, so it must be tested before params is called.
  // Version 0 gets only the number of pixels, version 1 the frame's width and height.
  if (job.version() == 1) {
    tnr_process2(handle.input_data, handle.output_data, job.size(), &job.params<Block>());
    return;
  }
  kTnr.debug({"tnr_input_data[100] = %d", job.step()}, probe(job.input()));
  tnr_process1(handle.input_data, handle.output_data, job.size().count(), &job.params<BlockV0>());
  kTnr.debug({"tnr_output_data[100] = %d", job.step()}, probe(job.output()));
}

}  // namespace

void readTemporalSettings(const Config& config, Band& band, Pixel& pixel, std::size_t capacity, Where where) {
  const Section settings = config.section("tnr", "tnr_v2");
  const Section bandStep = settings["temporal_horizontal_band_correction"];
  bandStep.read({{"threshold_diff", band.threshold_diff}, {"threshold_num_ratio", band.threshold_num_ratio}});
  readCurve(bandStep, band.iir_coef);

  const Section pixelStep = settings["temporal_pixel_correction"];
  // The sizes have to be read before the weights, because readWeights checks the length of each
  // list against them. Both weight arrays must already have room for capacity entries.
  readSize(pixelStep["big_matrix_size"], "big", pixel.big_matrix_size);
  readSize(pixelStep["small_matrix_size"], "small", pixel.small_matrix_size);
  readWeights(pixelStep, "weights_of_small_matrix", pixel.small_matrix_size,
              {pixel.weights_of_small_matrix, capacity}, where);
  readWeights(pixelStep, "weights_of_big_matrix", pixel.big_matrix_size,
              {pixel.weights_of_big_matrix, capacity}, where);

  // A low-frequency pixel is judged by the changes of the small and the big window, a
  // high-frequency one by those of the pixel itself and the small window.
  const Section low = settings["iir_coef_of_low_frequency_component"];
  readCurve(low["iir_coef_of_small_matrix_delta_when_low_frequency"],
            pixel.low_frequency_component_small_matrix_delta_iir_coef);
  readCurve(low["iir_coef_of_big_matrix_delta_when_low_frequency"],
            pixel.low_frequency_component_big_matrix_delta_iir_coef);
  const Section high = settings["iir_coef_of_high_frequency_component"];
  readCurve(high["iir_coef_of_pixel_delta_when_high_frequency"],
            pixel.high_frequency_component_pixel_delta_delta_iir_coef);
  readCurve(high["iir_coef_of_small_matrix_delta_when_high_frequency"],
            pixel.high_frequency_component_small_matrix_delta_iir_coef);
}

int tnr_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kTnr.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int tnr_destroy(isp_module_handle_t* handle) {
  return kTnr.destroy(handle);
}

int tnr_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  // Taken before moduleFor reads the handle's version, so that choosing the wording and setting
  // the value fall under one lock.
  const StateLock lock;
  return moduleFor(handle, id).setParam(handle, {kParamsV0, kParams}, id, value);
}

int tnr_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  const StateLock lock;
  return moduleFor(handle, id).getParam(handle, {kParamsV0, kParams}, id, value);
}

int tnr_process(isp_module_handle_t* handle) {
  return kTnr.process(handle, filterFrame);
}

int init_tnr_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("tnr");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  const Config config = Config::load();
  if (!config) return kFailed;

  Block& block = tnr_priv_handle;
  // Allocated at full length before the settings are read, because readTemporalSettings writes the
  // lists straight into them.
  if (!allocate(block.pixel.weights_of_big_matrix, kMaxWeights) ||
      !allocate(block.pixel.weights_of_small_matrix, kMaxWeights)) {
    return refuseForMemory("there is no more space!");
  }
  readTemporalSettings(config, block.band, block.pixel, kMaxWeights);
  if (!allocateFrames(block)) return refuseForMemory("there is no more space");
  block.frame_count = 0;
  // The set-up uses version 1. Version 0 has another block type and is reached by calling tnr_init
  // with such a block.
  return tnr_init(&tnr_handle, 1, &block, &common_handle, input, output, nullptr, nullptr);
}

// Also serves refuseForMemory, so it has to cope with a set-up that stopped halfway. Each pointer
// in the block is cleared along with its global; otherwise the block would still point to released
// memory.
int destory_tnr_handle() {
  const SetUp tearDown;
  Block& block = tnr_priv_handle;
  for (const Frame& frame : kFrames) {
    release(*frame.owner);
    block.*frame.inBlock = nullptr;
  }
  release(iir_row_array);
  block.iir_row_array = nullptr;
  // The weights have no global of their own; the block's pointers are the owners.
  release(block.pixel.weights_of_small_matrix);
  release(block.pixel.weights_of_big_matrix);
  return tnr_destroy(&tnr_handle);
}

}  // namespace talov7::isp
