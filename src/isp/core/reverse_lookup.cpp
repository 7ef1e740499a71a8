// From a temperature back to the NUC value that gives it.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include "isp/core/report.hpp"
#include "isp/core/samples.hpp"
#include "talov7/isp/core/image_helpers.hpp"

namespace talov7::isp {
namespace {

/// The first entry that equals the target, or the nearer of the first pair around it; on a tie the later. The
/// table may rise or fall, so the distances are compared without their signs.
std::optional<std::size_t> firstCrossing(std::span<const std::uint16_t> table, int target) {
  const bool startsBelow = table.front() < target;
  const auto reached = std::find_if(
      table.begin(), table.end(), [=](int entry) { return startsBelow ? entry >= target : entry <= target; });
  if (reached == table.end()) return std::nullopt;
  const auto i = static_cast<std::size_t>(reached - table.begin());
  if (table[i] == target) return i;
  return std::abs(target - table[i - 1]) < std::abs(table[i] - target) ? i - 1 : i;
}

}  // namespace

int reverse_calc_nuc_with_nuc_t(const std::uint16_t* table, std::uint16_t* nuc, float celsius) {
  if (table == nullptr || nuc == nullptr || std::isnan(celsius)) return fail("data is invalid");
  const int lowest = std::min(table[0], table[kNucTableEntries - 1]);
  const int highest = std::max(table[0], table[kNucTableEntries - 1]);
  int target = truncateTo<int>((celsius + kZeroCelsius) * kStepsPerKelvin);
  if (target > highest) {
    target = highest - 1;
  } else if (target < lowest) {
    target = lowest + 1;
  }
  const std::optional<std::size_t> entry = firstCrossing({table, kNucTableEntries}, target);
  *nuc = static_cast<std::uint16_t>(2 * entry.value_or(0));
  return entry ? kOk : fail("reverse calculate failed");
}

}  // namespace talov7::isp
