/*
 * Finds two corrections for an object's temperature: the transmittance at a distance, and the
 * emissivity to use in place of the one that was set. The transmittance path brackets both inputs
 * on the grid of the table's generation, while the emissivity path picks the nearest row and
 * column of a fixed table. Both turn degrees Celsius into kelvins before they search. Temperatures
 * and distances beyond a list fall to its end.
 */
#include "ir/libruzuze/library.hpp"
#include "ir/libruzuze/radiometry.hpp"
#include "ir/libruzuze/tau_grid.hpp"

namespace talov7::ruzuze {
namespace {

/// The only generation whose emissivities are corrected.
constexpr int kEmsGeneration = 3;

// A value outside the list is no error: below the first entry it gives 0, and at or above the last
// it gives count - 1. The bracket call is left with what lies in between.
int findBracket(const char* function, const double* list, std::uint32_t count, std::uint16_t* index,
                float value) {
  if (list == nullptr || count == 0 || index == nullptr) return RUZUZE_FAIL_IN(function, "data is NULL");
  if (list[0] > value) {
    RUZUZE_DEBUG_IN(function, "dist is too short");
    *index = 0;
  } else if (list[count - 1] <= value) {
    RUZUZE_DEBUG_IN(function, "dist is too long");
    *index = count - 1;
  } else {
    *index = bracket({list, count}, value);
  }
  return kOk;
}

/// Whether the grid point that lies `delta` above a value is the nearest; it also wins a tie.
bool isNearest(double delta, double halfStep) {
  // Absorbs float rounding: 298.15 K is about 298.149994 as a float, so its gap to 303.15 is
  // 5.000006 rather than 5 and still counts as a tie.
  constexpr double kTie = 0.00001;
  return delta < halfStep || std::abs(delta - halfStep) < kTie;
}

}  // namespace

int get_compatible_target_temp_read_index(const double* list, std::uint32_t count, std::uint16_t* index,
                                          float value) {
  return findBracket(__func__, list, count, index, value);
}

int get_compatible_dist_read_index(const double* list, std::uint32_t count, std::uint16_t* index,
                                   float value) {
  return findBracket(__func__, list, count, index, value);
}

int read_compatible_tau_with_target_temp_and_dist(const std::uint16_t* correct_table, std::uint16_t* tau,
                                                  float target_temp, float distance) {
  if (correct_table == nullptr || tau == nullptr) return RUZUZE_FAIL("data is NULL");
  const CorrectTable table(correct_table);
  RUZUZE_DEBUG("use correct table version%d", table.generation());
  const TauGrid grid = table.grid(table.generation());

  const float kelvin = toKelvin(target_temp);
  std::uint16_t row = 0;
  // The searches fail only for a null pointer or an empty list, so a value off the grid still
  // gives a row and a column.
  get_compatible_target_temp_read_index(grid.temperatures.data(), grid.temperatures.size(), &row, kelvin);
  RUZUZE_DEBUG("target_temp index=%d", row);
  std::uint16_t column = 0;
  get_compatible_dist_read_index(grid.distances.data(), grid.distances.size(), &column, distance);
  RUZUZE_DEBUG("dist index=%d", column);

  *tau = grid.atTarget({row, kelvin}, {column, distance});
  return kOk;
}

// Gives the nearest row, where rows lie 10 K apart: 300 K is 3.15 below 303.15 and takes row 8,
// while 297 K is 6.15 below it and takes row 7.
int get_compatible_target_temp_read_index_of_ems_table(std::uint16_t* index, float kelvin) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  const auto& list = target_temp_list_of_ems_table;
  if (kelvin < list.front()) {
    RUZUZE_DEBUG("target_temp is too low");
    *index = 0;
    return kOk;
  }
  // The negated test also catches NaN, which ends on the last row and does not reach the search.
  if (!(kelvin < list.back())) {
    RUZUZE_DEBUG("target_temp is too high");
    *index = list.size() - 1;
    return kOk;
  }

  constexpr double kHalfStep = 5;
  const int above = static_cast<int>(std::min(firstAbove(list, kelvin), list.size() - 1));
  const double delta = list[above] - kelvin;
  RUZUZE_DEBUG("target_temp_list_of_ems_table[%d] = %lf", above, list[above]);
  RUZUZE_DEBUG("target_temp_list_of_ems_table[%d] = %lf", above - 1, list[above - 1]);
  RUZUZE_DEBUG("delta = %lf", delta);
  *index = isNearest(delta, kHalfStep) ? above : above - 1;
  return kOk;
}

int get_compatible_ems_read_index_of_ems_table(std::uint16_t* index, float ems) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  const auto& list = org_ems_list_of_ems_table;  // Descending.
  if (!within(ems, list.back(), list.front())) {
    RUZUZE_DEBUG("origin ems is out of range");
    return kInvalid;
  }
  // Walks from the smallest entry up to the first that exceeds ems by the tolerance. For 0.874 it
  // stops at 0.88, number 11; the gap of 0.006 is more than half a step, so column 12 with 0.87 is
  // taken.
  int above = static_cast<int>(list.size()) - 1;
  while (above >= 0 && list[above] - kGridTolerance < ems) --above;
  if (above < 0) {
    *index = 0;
    return kOk;
  }

  constexpr double kHalfStep = 0.005;
  const double delta = list[above] - ems;
  RUZUZE_DEBUG("org_ems_list_of_ems_table[%d] = %lf", above, list[above]);
  RUZUZE_DEBUG("org_ems_list_of_ems_table[%d] = %lf", above + 1, list[above + 1]);
  RUZUZE_DEBUG("delta = %lf", delta);
  *index = isNearest(delta, kHalfStep) ? above : above + 1;
  return kOk;
}

int read_compatible_ems_with_target_temp_and_org_ems(const std::uint16_t* correct_table, float* ems,
                                                     float target_temp, float org_ems) {
  if (correct_table == nullptr || ems == nullptr) return RUZUZE_FAIL("data is NULL");
  const float kelvin = toKelvin(target_temp);
  RUZUZE_DEBUG("org_ems = %f", org_ems);
  RUZUZE_DEBUG("target_temp = %f", kelvin);
  if (CorrectTable(correct_table).generation() != kEmsGeneration) {
    *ems = org_ems;
    return kOk;
  }

  // An emissivity off the list is passed through as it is, so the column search below does not
  // have to refuse it.
  if (org_ems < org_ems_list_of_ems_table.back() || org_ems > org_ems_list_of_ems_table.front()) {
    *ems = org_ems;
  } else {
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    if (get_compatible_target_temp_read_index_of_ems_table(&row, kelvin) != kOk ||
        get_compatible_ems_read_index_of_ems_table(&column, org_ems) != kOk) {
      return kInvalid;
    }
    // The table is stored row by row. At 150 °C an emissivity of 0.87 gives row 20 and column 12,
    // so entry 412, which holds 0.85.
    const int entry = row * static_cast<int>(org_ems_list_of_ems_table.size()) + column;
    RUZUZE_DEBUG("target_temp index = %d", row);
    RUZUZE_DEBUG("org_ems index = %d", column);
    RUZUZE_DEBUG("ems table index = %d", entry);
    *ems = static_cast<float>(ems_correct_table[entry]);
  }
  RUZUZE_DEBUG("corrected ems = %f", *ems);
  return kOk;
}

}  // namespace talov7::ruzuze
