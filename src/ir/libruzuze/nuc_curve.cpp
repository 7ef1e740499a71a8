#include <span>

#include "ir/libruzuze/library.hpp"
#include "ir/libruzuze/radiometry.hpp"

namespace talov7::ruzuze {
namespace {

constexpr double kCurveOne = 1 << kCurveBits;

/// A table index is half a NUC value.
constexpr int kIndexBits = kCurveBits + 1;

/// The temperatures that a table covers, swept in steps of 2^-`stepBits` kelvin.
struct Sweep {
  std::int64_t coldest;
  std::int64_t hottest;
  int stepBits;
};

constexpr Sweep kHighGainSweep{253, 423, 6};
constexpr Sweep kLowGainSweep{273, 823, 3};

/// Sets the entries from `first` to `last`, as far as the table has them.
void fill(std::uint16_t* table, std::int64_t first, std::int64_t last, std::uint16_t value) {
  last = std::min<std::int64_t>(last, kNucTableSize - 1);
  for (std::int64_t i = std::max<std::int64_t>(first, 0); i <= last; ++i) table[i] = value;
}

int tabulate(const char* function, const nuc_factor* factor, Sweep sweep, std::uint16_t* table) {
  if (factor == nullptr || table == nullptr) return RUZUZE_FAIL_IN(function, "data is invalid");
  const std::int64_t base = factor->c0 >> 1;
  const auto indexOf = [&](std::int64_t kelvin) {
    return base + ((kelvin * factor->c1 + kelvin * kelvin * factor->c2) >> kIndexBits);
  };

  // Rounding can leave an entry at either end of the sweep untouched.
  std::fill_n(table, kNucTableSize, sweep.hottest * kStepsPerKelvin);
  fill(table, 0, indexOf(sweep.coldest), sweep.coldest * kStepsPerKelvin);

  // Each entry gets the first temperature that reaches it or jumps over it.
  std::int64_t previous = 0;
  for (std::int64_t step = sweep.coldest << sweep.stepBits; step < sweep.hottest << sweep.stepBits; ++step) {
    const std::int64_t index = base + ((step * factor->c1) >> (kIndexBits + sweep.stepBits)) +
                               ((step * step * factor->c2) >> (kIndexBits + 2 * sweep.stepBits));
    if (index == previous) continue;
    fill(table, std::min(previous + 1, index), index, (step * kStepsPerKelvin) >> sweep.stepBits);
    previous = index;
  }

  if (const std::int64_t end = indexOf(sweep.hottest); end >= 0) {
    fill(table, end, kNucTableSize - 1, sweep.hottest * kStepsPerKelvin);
  }
  return kOk;
}

/// The entry at which the table meets the target, or the nearer of the first pair that brackets it, on a tie
/// the later; the table's size when it does neither. A falling table brackets it as well as a rising one.
std::size_t findCrossing(std::span<const std::uint16_t> table, float target) {
  for (std::size_t k = 0; k < table.size(); ++k) {
    const float here = target - table[k];
    if (std::abs(here) < 1) return k;
    if (k + 1 == table.size()) break;
    const float next = target - table[k + 1];
    if (here * next < 0) return std::abs(here) < std::abs(next) ? k : k + 1;
  }
  return table.size();
}

}  // namespace

int calculate_nuc_with_nuc_factor(const nuc_factor* factor, std::uint16_t* nuc, float temp) {
  if (factor == nullptr || nuc == nullptr) return RUZUZE_FAIL("data is invalid");
  const float kelvin = toKelvin(temp);
  const float rise =
      static_cast<float>(factor->c1) * kelvin + static_cast<float>(factor->c2) * kelvin * kelvin;
  *nuc = truncated<std::int32_t>(rise / kCurveOne + factor->c0);
  return kOk;
}

int reverse_calc_NUC_with_env_correct(const nuc_factor* factor, std::uint16_t* nuc, double kelvin) {
  if (factor == nullptr) return RUZUZE_FAIL("nuc_factor is NULL");
  if (nuc == nullptr) return RUZUZE_FAIL("data is NULL");
  const double rise = factor->c2 * kelvin * kelvin + factor->c1 * kelvin + kCurveOne / 2;
  *nuc = saturatedNuc(truncated<std::int32_t>(rise / kCurveOne + factor->c0));
  return kOk;
}

int generate_high_gain_nuc_t(const nuc_factor* factor, std::uint16_t* nuc_table) {
  return tabulate(__func__, factor, kHighGainSweep, nuc_table);
}

int generate_low_gain_nuc_t(const nuc_factor* factor, std::uint16_t* nuc_table) {
  return tabulate(__func__, factor, kLowGainSweep, nuc_table);
}

int remap_temp(const std::uint16_t* nuc_table, std::uint32_t nuc, std::uint16_t* temp) {
  if (nuc_table == nullptr) return RUZUZE_FAIL("nuc_table is NULL");
  if (temp == nullptr) return RUZUZE_FAIL("data is NULL");
  *temp = nuc_table[saturatedNuc(nuc) / 2];
  return kOk;
}

int reverse_calc_NUC_with_nuc_t(const std::uint16_t* nuc_table, std::uint16_t* nuc, float temp) {
  if (nuc_table == nullptr || nuc == nullptr) return RUZUZE_FAIL("data is invalid");
  const std::span table(nuc_table, kNucTableSize);
  const auto [coldest, hottest] = std::minmax(table.front(), table.back());
  float target = toKelvin(temp) * kStepsPerKelvin;
  RUZUZE_DEBUG("NUC_MAX=%d,NUC_MIN=%d", hottest, coldest);
  RUZUZE_DEBUG("nuc_table[0]=%d", table.front());
  RUZUZE_DEBUG("target_temp=%d", truncated<int>(target));
  if (target > hottest) {
    target = hottest - 1;
  } else if (target < coldest) {
    target = coldest + 1;
  }

  const std::size_t entry = findCrossing(table, target);
  if (entry == table.size()) {
    *nuc = 0;
    return RUZUZE_FAIL("reverse calculate failed");
  }
  *nuc = 2 * entry;
  RUZUZE_DEBUG("i=%d,nuc_value=%d", static_cast<int>(entry), *nuc);
  return kOk;
}

}  // namespace talov7::ruzuze
