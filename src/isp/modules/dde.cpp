#include "talov7/isp/modules/dde.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "isp/core/fused.hpp"
#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit isp_module_handle_t dde_handle;
constinit dde_priv_handle_t dde_priv_handle;

namespace {

using Params = dde_priv_handle_t;

constexpr Module kDde = {
    .algorithm = Algorithm::dde,
    .name = nullptr,
    .timingName = "dde",
    .callsBack = true,
    .initWithoutData = "data is null",
    .paramWithBadVersion = "param_id is not valid",
    .processWithBadVersion = {"version is invalid", kOk},
    .processWithoutData = {"data is null", kOk, "dde1_process"},
};

constexpr std::uint32_t kPresets = 5;
constexpr float kPresetStep = 10;

int setLevel(Job job, const void* value) {
  return dde_set_level(&job.handle(), loadValue<std::uint32_t>(value));
}

constexpr Param kParams[] = {
    {DDE_LEVEL, {setLevel, field<&Params::level>.get}},
    {DDE_START_COEF, field<&Params::startCoef>},
    {DDE_MAX_COEF, field<&Params::maxCoef>},
    {DDE_END_COEF, field<&Params::endCoef>},
    {DDE_START_MIN_THD, field<&Params::startMinThd>},
    {DDE_START_MAX_THD, field<&Params::startMaxThd>},
    {DDE_END_MAX_THD, field<&Params::endMaxThd>},
    {DDE_END_MIN_THD, field<&Params::endMinThd>},
};

/// From a smaller number to a larger one, however far apart.
float distance(std::int32_t from, std::int32_t to) {
  return static_cast<float>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

/// Written as choices between values, so that it vectorises: a ramp is worked out even where it is not used.
template <bool kFused = kFusedInstruction>
float coefficientOf(std::int32_t size, Params params) {
  const bool rising = size <= params.startMaxThd;
  const std::int32_t from = rising ? params.startMinThd : params.endMaxThd;
  const std::int32_t to = rising ? params.startMaxThd : params.endMinThd;
  const float first = rising ? params.startCoef : params.maxCoef;
  const float last = rising ? params.maxCoef : params.endCoef;
  const float ramp =
      fusedMultiplyAdd<kFused>(last, distance(from, size), first * distance(size, to)) / distance(from, to);
  const float fromRamp = size <= from ? first : (size <= to ? ramp : last);
  return size <= params.startMinThd ? params.startCoef : fromRamp;
}

/// Whether `coefficient * detail + input` is a double without rounding for every detail and input of 16 bits,
/// as it is for coefficients of ordinary size and few binary places: its bits reach from the top of the sum
/// down to the coefficient's last bit, or to the units, and 53 bits hold them.
bool addsExactly(float coefficient) {
  if (!std::isfinite(coefficient)) return false;
  if (coefficient == 0) return true;
  constexpr int kMantissaBits = 23;
  constexpr int kExponentBias = 127;
  constexpr std::uint32_t kExponentMask = 0xFF;
  const auto bits = std::bit_cast<std::uint32_t>(coefficient);
  const auto exponent = static_cast<int>(bits >> kMantissaBits & kExponentMask);
  std::uint32_t mantissa = bits & ((1U << kMantissaBits) - 1);
  if (exponent != 0) mantissa |= 1U << kMantissaBits;
  const int lastBit = std::max(exponent, 1) - kExponentBias - kMantissaBits + std::countr_zero(mantissa);
  // With room for a factor of two, which spares the bound its own rounding.
  constexpr double kDetails = 1 << 15;
  constexpr double kInputs = 1 << 16;
  constexpr int kDoubleBits = 53;
  return std::abs(double{coefficient}) * kDetails + kInputs <=
         std::ldexp(1.0, kDoubleBits - 1 + std::min(lastBit, 0));
}

/// The coefficient of every detail size, when all thresholds lie below the table's last size: from there on
/// the ramps are flat. It spares each pixel a division and three conversions.
template <bool kFused>
class CoefficientTable {
 public:
  static constexpr std::int32_t kLast = 255;

  explicit CoefficientTable(Params params)
      : covers_(std::max({params.startMinThd, params.startMaxThd, params.endMaxThd, params.endMinThd}) <
                kLast) {
    if (!covers_) return;
    for (std::int32_t size = 0; size <= kLast; ++size)
      coefficients_[size] = coefficientOf<kFused>(size, params);
    // Only the processors without the fused instruction have a use for it.
    if constexpr (!kFused)
      sumsExactly_ = std::all_of(coefficients_.begin(), coefficients_.end(), addsExactly);
  }

  explicit operator bool() const { return covers_; }

  /// Whether `addsExactly` holds for every coefficient.
  bool sumsExactly() const { return sumsExactly_; }

  /// The entry of a detail.
  static std::uint16_t entryOf(std::int16_t detail) {
    return static_cast<std::uint16_t>(std::min(std::abs(int{detail}), kLast));
  }

  float operator[](std::uint16_t entry) const { return coefficients_[entry]; }

 private:
  bool covers_;
  bool sumsExactly_ = false;
  std::array<float, kLast + 1> coefficients_{};
};

template <bool kFused>
Y14 enhanced(Y14 input, std::int16_t detail, float coefficient) {
  return truncateToY14(
      fusedMultiplyAdd<kFused>(coefficient, static_cast<float>(detail), static_cast<float>(input)));
}

/// `enhanced` for a coefficient of which `addsExactly` holds: the one rounding is then that of the sum to
/// single precision, which is cheap without the fused instruction.
Y14 enhancedExactly(Y14 input, std::int16_t detail, float coefficient) {
  return truncateToY14(static_cast<float>(double{coefficient} * detail + input));
}

template <bool kFused>
TALOV7_VECTORISED void enhanceSamples(std::span<const Y14> input, const std::int16_t* detail, Params params,
                                      Y14* output) {
  const CoefficientTable<kFused> table(params);
  if (table) {
    // The look-ups go one at a time. They cost less in a pass of their own, on entries that a vector pass has
    // worked out, than with each entry taken out of a vector; runs of a few kilobytes keep those in the
    // cache.
    constexpr std::size_t kRun = 1024;
    std::uint16_t entries[kRun];
    float coefficients[kRun];
    for (std::size_t start = 0; start < input.size(); start += kRun) {
      const std::size_t count = std::min(kRun, input.size() - start);
      const std::int16_t* details = detail + start;
      for (std::size_t i = 0; i < count; ++i) entries[i] = CoefficientTable<kFused>::entryOf(details[i]);
#pragma GCC unroll 8
      for (std::size_t i = 0; i < count; ++i) coefficients[i] = table[entries[i]];
      if (!kFused && table.sumsExactly()) {
        for (std::size_t i = 0; i < count; ++i) {
          output[start + i] = enhancedExactly(input[start + i], details[i], coefficients[i]);
        }
      } else {
        for (std::size_t i = 0; i < count; ++i) {
          output[start + i] = enhanced<kFused>(input[start + i], details[i], coefficients[i]);
        }
      }
    }
    return;
  }
  for (std::size_t i = 0; i < input.size(); ++i) {
    output[i] =
        enhanced<kFused>(input[i], detail[i], coefficientOf<kFused>(std::abs(int{detail[i]}), params));
  }
}

void enhanceFrame(Job job) {
  dde1_process(job.input().data(), job.common().detail_data, job.size().count(), &job.params<Params>(),
               job.output().data());
}

}  // namespace

int dde_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kDde.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int dde_destroy(isp_module_handle_t* handle) {
  return kDde.destroy(handle);
}

int dde_set_level(isp_module_handle_t* handle, std::uint32_t level) {
  const StateLock lock;
  if (handle == nullptr || handle->priv_handle == nullptr) return fail("handle is NULL");
  const Job job(*handle);
  kDde.debug("version = %d", job.version());
  kDde.debug("priv_handle=%x", job.blockAddress());
  if (job.version() != 0 || level >= kPresets) return fail("level is not exist");

  Params& params = job.params<Params>();
  params.startCoef = params.maxCoef = params.endCoef = kPresetStep * static_cast<float>(level + 1);
  params.level = level;
  kDde.debug("set  DDE1_LEVEL%d", level + 1);
  return kOk;
}

int dde_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kDde.setParam(handle, {kParams}, id, value);
}

int dde_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kDde.getParam(handle, {kParams}, id, value);
}

int dde_process(isp_module_handle_t* handle) {
  return kDde.process(handle, enhanceFrame);
}

int rozid_dde_coefficient_calculate(std::int32_t detail, const dde_priv_handle_t* params,
                                    float* coefficient) {
  if (params == nullptr || coefficient == nullptr) return fail("data is null");
  const StateLock lock;
  *coefficient = coefficientOf(std::abs(std::max(detail, -INT32_MAX)), *params);
  return kOk;
}

int dde1_process(const std::uint16_t* input, const std::int16_t* detail, std::uint32_t count,
                 const dde_priv_handle_t* params, std::uint16_t* output) {
  if (input == nullptr || detail == nullptr || output == nullptr) return fail("data is null");
  if (params == nullptr) {
    fail({"data is null", "rozid_dde_coefficient_calculate"});
    return fail("dde coefficient calculate failed");
  }
  const StateLock lock;
  vectorisedFused<enhanceSamples<false>, enhanceSamples<true>>(std::span<const Y14>(input, count), detail,
                                                               *params, output);
  return kOk;
}

int init_dde_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("dde");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  const Config config = Config::load();
  if (!config) return kFailed;

  Params& params = dde_priv_handle;
  config.section("dde", "dde_v1")
      .read({
          {"startCoef", params.startCoef},
          {"maxCoef", params.maxCoef},
          {"endCoef", params.endCoef},
          {"startMinThd", params.startMinThd},
          {"startMaxThd", params.startMaxThd},
          {"endMaxThd", params.endMaxThd},
          {"endMinThd", params.endMinThd},
      });
  return dde_init(&dde_handle, 0, &params, &common_handle, input, output, nullptr, nullptr);
}

int destroy_dde_handle() {
  return dde_destroy(&dde_handle);
}

}  // namespace talov7::isp
