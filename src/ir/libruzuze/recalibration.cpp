/*
 * Fits and applies straight lines in fixed point, where a slope or offset of 1024 stands for 1.
 * The recalibration functions place a second line on top of the calibrated one from one or two
 * known targets, and `env_temp_calculate` runs an input through both. The other two narrow a
 * table's address range to where its values change and turn such a range into a line.
 */
#include "ir/libruzuze/library.hpp"
#include "talov7/ir/temp_correct.hpp"

namespace talov7::ruzuze {
namespace {

constexpr std::int32_t kQ10One = 1024;

/// The value in 32-bit arithmetic.
constexpr std::int32_t wrapped(std::int64_t value) {
  return static_cast<std::int32_t>(value);
}

constexpr std::int32_t valueAt(LinearMap map, std::int64_t input) {
  return wrapped(map.K * input + map.B);
}

}  // namespace

// Keeps slope 1 and moves only the offset. With K 2048, B 0 and input 10 the line gives 20480; a
// target of 21.5 then makes the new B 22016 - 20480 = 1536.
int single_point_recalibrate_KB(const LinearMap* calibrated, std::int32_t input, LinearMap* result,
                                double target) {
  if (calibrated == nullptr || result == nullptr) return RUZUZE_FAIL("data is NULL");
  *result = {kQ10One, truncated<std::int32_t>(target * kQ10One - valueAt(*calibrated, input))};
  return kOk;
}

int double_point_recalibrate_KB(const LinearMap* calibrated, const std::int32_t inputs[2],
                                const double targets[2], LinearMap* result) {
  if (calibrated == nullptr || inputs == nullptr || targets == nullptr || result == nullptr) {
    return RUZUZE_FAIL("data is NULL");
  }
  const std::int64_t first = valueAt(*calibrated, inputs[0]);
  const std::int32_t rise = wrapped(first - valueAt(*calibrated, inputs[1]));
  // Two inputs with the same calibrated value fix no slope. With K 1024, B 0, inputs 30 and 20 and
  // targets 35 and 20, the slope is 1536 and the offset 35840 - 46080 = -10240.
  if (rise == 0) return RUZUZE_FAIL("data is invalid");
  const auto slope = truncated<std::int32_t>((targets[0] - targets[1]) * kQ10One * kQ10One / rise);
  const double scaled = static_cast<double>(wrapped(first * slope)) / kQ10One;
  *result = {slope, truncated<std::int32_t>(targets[0] * kQ10One - scaled)};
  return kOk;
}

int env_temp_calculate(const LinearMap* calibrated, const LinearMap* recalibration, std::uint32_t input,
                       double* result) {
  if (calibrated == nullptr || recalibration == nullptr || result == nullptr) {
    return RUZUZE_FAIL("data is NULL");
  }
  const double first = static_cast<double>(calibrated->K) * input + calibrated->B;
  *result = (first * recalibration->K / kQ10One + recalibration->B) / kQ10One;
  return kOk;
}

// In 5 5 6 7 8 8, searched from 0 and 5 with limit 5, start becomes 2 and end 4. A side without a
// change keeps what `result` held before. The forward scan reads up to `table[limit]`.
int find_start_and_end_addr(const std::uint16_t* table, const AddressPair* search, std::uint32_t limit,
                            AddressPair* result) {
  if (table == nullptr || search == nullptr || result == nullptr) return RUZUZE_FAIL("data is NULL");
  const AddressPair from = *search;
  for (std::uint32_t i = from.start; i < limit; ++i) {
    if (table[i] != table[i + 1]) {
      result->start = i + 1;
      break;
    }
  }
  for (std::uint32_t i = from.end; i > 0; --i) {
    if (table[i - 1] != table[i]) {
      result->end = i;
      break;
    }
  }
  return kOk;
}

int calculate_Kn_and_Bn(const kt_info* info, const AddressPair* addresses, const std::uint32_t values[2],
                        LinearMap* result) {
  if (info == nullptr || addresses == nullptr || values == nullptr || result == nullptr) {
    return RUZUZE_FAIL("data is NULL");
  }
  const std::int64_t span = addresses->end - addresses->start;
  if (span == 0 || info->k0 == 0) return RUZUZE_FAIL("kt_info is invalid");

  // The table's slope is Q14 and the line's Q10.
  constexpr int kSlopeBits = 14;
  constexpr int kExtraBits = 4;
  const std::int64_t pastEnd = addresses->end + static_cast<std::uint16_t>(info->k2) - info->k1 + 1;
  const std::int64_t reading = wrapped(pastEnd << kSlopeBits) / std::int64_t{info->k0};
  const std::int64_t rise = wrapped((std::int64_t{values[0]} - values[1]) * info->k0);
  // The offset below makes the line meet `values[0]` at `reading`. With k0 16384, k1 and k2 0,
  // addresses 59 to 99 and values 40 and 30, reading is 100, the slope 4096 >> 4 = 256 and the
  // offset 40960 - 25600 = 15360.
  const std::int32_t slope = wrapped(rise / span) >> kExtraBits;
  *result = {slope, wrapped(std::int64_t{values[0]} * kQ10One - slope * reading)};
  return kOk;
}

}  // namespace talov7::ruzuze
