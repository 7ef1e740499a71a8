/*
 * Applies a tone curve to Y14 frames in one of two ways, chosen by the version of the handle. The
 * knee version draws straight lines through three knees and turns them into a small lookup table
 * for every frame; the other version blends each sample with its entry in a full table, weighted
 * by strength. Both clamp samples before a lookup, which keeps the index in range. The ready-made
 * set-up uses the table version and borrows gamma_table, which has to be in place before it runs.
 */
#include "talov7/isp/modules/gamma.hpp"

#include <cmath>

#include "isp/core/fused.hpp"
#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit isp_module_handle_t gamma_handle;
constinit gamma_priv_handle_t gamma_priv_handle;
// Indexed directly by a clamped sample, so it needs kY14Max + 1 entries. The set-up copies the
// address, so a table assigned later does not reach the parameters by itself.
std::uint16_t* gamma_table;

namespace {

using Params = gamma_priv_handle_t;
using Knees = gamma_knees_t;

constexpr Module kGamma = {
    .algorithm = Algorithm::gamma,
    .name = "gamma",
    .versions = 2,
    .processWithoutData = {"data is null", kOk},
    .getEchoesId = Module::Echo::always,
};

/// The knees are on a scale of 10 bits.
constexpr int kKneeShift = 4;
// 16383 >> 4 = 1023, the last index of the curve.
constexpr int kKneeMax = kY14Max >> kKneeShift;

// Reports, but rejects nothing. The x values have to rise strictly within 1 to 1022, while the y
// values may come in any order within the same range, so a falling curve passes.
void gamma_paras_check(const Knees& knees) {
  const auto inside = [](int value) { return value > 0 && value < kKneeMax; };
  if (inside(knees.x1) && knees.x1 < knees.x2 && knees.x2 < knees.x3 && inside(knees.x3) &&
      inside(knees.y1) && inside(knees.y2) && inside(knees.y3)) {
    printDebug("gamma parameters pass check!");  // Whatever the log flag says.
  } else {
    fail("gamma parameters are invalid");
  }
}

template <auto... Members>
int setKnees(Job job, const void* value) {
  // Stored before the check and kept even if that fails. A host moving the knees one at a time may
  // pass through an order that is invalid for a moment, so the call answers kOk either way.
  field<&Params::knees, Members...>.set(job, value);
  gamma_paras_check(job.params<Params>().knees);
  return kOk;
}

// An empty list of members stands for the whole knees struct, so GAMMA_ALL_KNEES replaces all six
// values with a single check.
template <auto... Members>
constexpr Access kKnee = {setKnees<Members...>, field<&Params::knees, Members...>.get};

constexpr Param kKneeParams[] = {
    {GAMMA_X1, kKnee<&Knees::x1>}, {GAMMA_Y1, kKnee<&Knees::y1>}, {GAMMA_X2, kKnee<&Knees::x2>},
    {GAMMA_Y2, kKnee<&Knees::y2>}, {GAMMA_X3, kKnee<&Knees::x3>}, {GAMMA_Y3, kKnee<&Knees::y3>},
    {GAMMA_ALL_KNEES, kKnee<>},
};

constexpr Param kTableParams[] = {
    {GAMMA_STRENGTH, field<&Params::strength>},
    {GAMMA_TABLE, tablePointer<&Params::table>},
};

/// The line from one corner to the next, at `x`. A last knee at the very end leaves its line no width.
float along(int x, int fromX, int fromY, int toX, int toY) {
  // With x3 at 1023, the last point would otherwise compute 0 / 0 and put a NaN into the curve.
  if (toX == fromX) return static_cast<float>(fromY);
  return static_cast<float>(x - fromX) * static_cast<float>(toY - fromY) / static_cast<float>(toX - fromX) +
         static_cast<float>(fromY);
}

// A knee belongs to the line that starts at it and so yields exactly its own y. With a first knee
// at (256, 128), x = 128 gives 64 and x = 256 gives 128.
float kneeCurve(int x, const Knees& knees) {
  if (x < knees.x1) return along(x, 0, 0, knees.x1, knees.y1);
  if (x < knees.x2) return along(x, knees.x1, knees.y1, knees.x2, knees.y2);
  if (x < knees.x3) return along(x, knees.x2, knees.y2, knees.x3, knees.y3);
  return along(x, knees.x3, knees.y3, kKneeMax, kKneeMax);
}

void mapThroughKnees(std::span<const Y14> input, const Knees& knees, std::span<Y14> output) {
  Y14 curve[kKneeMax + 1];
  for (int x = 0; x <= kKneeMax; ++x) {
    // Returns to 14 bits: 64 becomes 1024. The highest entry is 1023 << 4 = 16368, so full white
    // ends slightly below 16383.
    curve[x] = static_cast<Y14>(truncateTo<std::uint16_t>(kneeCurve(x, knees)) << kKneeShift);
  }
  // The low four bits are dropped, so samples 4096 to 4111 share entry 256.
  for (std::size_t i = 0; i < input.size(); ++i) output[i] = curve[clampY14(input[i]) >> kKneeShift];
}

template <bool kFused>
TALOV7_VECTORISED void blendSamples(std::span<const Y14> input, const std::uint16_t* table, float strength,
                                    std::span<Y14> output) {
  for (std::size_t i = 0; i < input.size(); ++i) {
    const Y14 sample = clampY14(input[i]);
    // A strength of 0 keeps the sample and 1 takes the table entry. At 0.25, a sample of 8000 with
    // an entry of 9000 becomes 8250. The difference is taken as int, so an entry below the sample
    // darkens it.
    output[i] = truncateToY14(fusedMultiplyAdd<kFused>(strength, static_cast<float>(table[sample] - sample),
                                                       static_cast<float>(sample)));
  }
}

void mapFrame(Job job) {
  const Params& params = job.params<Params>();
  // Only the table version needs a table. If it is null, the failure is reported and the output
  // stays unwritten.
  if (job.version() == GAMMA_VERSION_KNEES) {
    mapThroughKnees(job.input(), params.knees, job.output());
  } else if (params.table == nullptr) {
    fail({"data is null", job.step()});
  } else {
    kGamma.debug({"gamma_input_data[100] = %d", job.step()}, probe(job.input()));
    kGamma.debug({"rate = %f", job.step()}, static_cast<double>(params.strength));
    vectorisedFused<blendSamples<false>, blendSamples<true>>(job.input(), params.table, params.strength,
                                                             job.output());
    kGamma.debug({"gamma_output_data[100] = %d", job.step()}, probe(job.output()));
  }
}

}  // namespace

int gamma_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
               std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kGamma.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int gamma_destory(isp_module_handle_t* handle) {
  return kGamma.destroy(handle);
}

int gamma_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kGamma.setParam(handle, {kKneeParams, kTableParams}, id, value);
}

int gamma_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kGamma.getParam(handle, {kKneeParams, kTableParams}, id, value);
}

int gamma_process(isp_module_handle_t* handle) {
  return kGamma.process(handle, mapFrame);
}

int init_gamma_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp;
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is null");
  // Starts neutral: samples pass through, merely clamped, until GAMMA_STRENGTH is set.
  gamma_priv_handle.strength = 0;
  gamma_priv_handle.table = gamma_table;
  return gamma_init(&gamma_handle, GAMMA_VERSION_TABLE, &gamma_priv_handle, &common_handle, input, output,
                    nullptr, nullptr);
}

int destory_gamma_handle() {
  const SetUp setUp;
  release(gamma_table);
  // The parameters hold their own copy of the address, and mapFrame would read freed memory
  // through it if it stayed.
  gamma_priv_handle.table = nullptr;
  return gamma_destory(&gamma_handle);
}

}  // namespace talov7::isp
