/*
 * Builds at compile time the temperature, distance and emissivity tables that the corrections
 * search. One list of runs yields the distance tables of both lengths, and a second rule computes
 * a single distance from its number, with which the generate functions fill the writable tables
 * again. The rows of the emissivity table follow target_temp_list_of_ems_table and its columns
 * org_ems_list_of_ems_table, so these three have to change together.
 */
#include <initializer_list>
#include <span>

#include "ir/libruzuze/library.hpp"
#include "talov7/ir/temp_correct.hpp"

namespace talov7::ruzuze {
namespace {

/// Grids are laid out in whole hundredths, so that each value is the double nearest to its decimal.
constexpr double kHundred = 100;

/// Evenly spaced values after the one before, in hundredths.
struct Run {
  int step;
  int last;
};

/// The first `Size` values of the runs that follow `first`.
template <std::size_t Size>
constexpr std::array<double, Size> grid(int first, std::initializer_list<Run> runs) {
  std::array<double, Size> values{};
  const Run* run = runs.begin();
  for (int value = first; double& entry : values) {
    entry = value / kHundred;
    // The run changes only when its last value is met exactly, so each last must lie a whole
    // number of steps from the one before. After the final run the same step goes on.
    if (value == run->last && run + 1 != runs.end()) ++run;
    value += run->step;
  }
  return values;
}

// Both sizes are prefixes of one sequence: 64 entries end at 50, and 88 end at 1000.
template <std::size_t Size>
constexpr std::array<double, Size> distances() {
  return grid<Size>(25, {{5, 1'20},
                         {10, 2'00},
                         {20, 4'00},
                         {50, 8'00},
                         {1'00, 14'00},
                         {2'00, 30'00},
                         {5'00, 50'00},
                         {10'00, 100'00},
                         {20'00, 300'00},
                         {50'00, 500'00},
                         {100'00, 1000'00}});
}

/// Up to number `last`, distance number x is `slope` x + `offset`.
struct Band {
  int last;
  double slope;
  double offset;
};

// Matches the runs in distances: number 30 falls in the third band and gives 0.2 * 30 - 3.6 = 2.4,
// the entry at index 29.
constexpr Band kDistanceRule[] = {
    {20, 0.05, 0.2}, {28, 0.1, -0.8}, {38, 0.2, -3.6}, {46, 0.5, -15},  {51, 1, -38},     {59, 2, -90},
    {64, 5, -270},   {68, 10, -590},  {78, 20, -1280}, {82, 50, -3650}, {88, 100, -7800},
};

float distanceNumber(const char* function, std::size_t x, std::size_t count) {
  if (x < 1 || x > count) {
    RUZUZE_ERROR_IN(function, "x is invalid");
    return 0;
  }
  // Ends inside the list as long as count is at most 88, the last number of the last band.
  const Band* band = kDistanceRule;
  while (static_cast<int>(x) > band->last) ++band;
  return static_cast<float>(band->slope * static_cast<double>(x) + band->offset);
}

// Numbers start at 1, so entry i takes number i + 1. The rule gives floats, so a refilled entry
// such as 0.3 holds the float's rounding and not the nearest double.
int refill(std::span<double> table, float (*rule)(std::uint16_t)) {
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = rule(i + 1);
  return kOk;
}

constexpr std::size_t kEmsColumns = std::tuple_size_v<decltype(org_ems_list_of_ems_table)>;

/// A measured row of the emissivity table, in hundredths. The rows in between are interpolated.
struct EmsRow {
  int row;
  std::array<int, kEmsColumns> values;
};

// Equal to org_ems_list_of_ems_table in hundredths, so these rows return the emissivity as it was
// set.
constexpr std::array kUncorrected = {99, 98, 97, 96, 95, 94, 93, 92, 91, 90,
                                     89, 88, 87, 86, 85, 84, 83, 82, 81, 80};

// Row numbers count steps of 10 K from 223.15 K. They have to rise from 0 to 85, or rows of the
// table would stay zero.
constexpr EmsRow kEmsRows[] = {
    {0, {99, 98, 97, 96, 94, 93, 92, 91, 90, 89, 88, 86, 85, 84, 83, 81, 80, 79, 77, 75}},
    {3, {99, 98, 97, 96, 95, 94, 93, 92, 91, 90, 89, 88, 87, 86, 85, 84, 83, 82, 81, 79}},
    {4, kUncorrected},   // -10 °C
    {10, kUncorrected},  // 50 °C
    {20, {99, 98, 97, 95, 94, 93, 92, 91, 90, 88, 87, 86, 85, 84, 83, 81, 80, 79, 78, 77}},
    {50, {98, 97, 95, 93, 92, 90, 88, 87, 85, 84, 82, 80, 79, 77, 76, 74, 72, 71, 69, 68}},
    {85, {98, 96, 94, 92, 90, 87, 85, 83, 81, 80, 78, 76, 74, 72, 70, 68, 66, 65, 63, 61}},
};

constexpr auto correctedEmissivities() {
  std::remove_const_t<decltype(ems_correct_table)> table{};
  for (const EmsRow* from = kEmsRows; from + 1 != std::end(kEmsRows); ++from) {
    const EmsRow* to = from + 1;
    // Both ends are included, so a row shared by two stretches is written twice with the same
    // values. Row 35, column 4 lies halfway between 94 and 92 and becomes 0.93.
    for (int row = from->row; row <= to->row; ++row) {
      for (std::size_t column = 0; column < kEmsColumns; ++column) {
        table[row * kEmsColumns + column] =
            mixed(from->values[column], to->values[column], row - from->row, to->row - from->row) / kHundred;
      }
    }
  }
  return table;
}

}  // namespace

constinit const std::array<double, 56> target_temp_table = grid<56>(248'15, {{25'00, 1623'15}});
constinit const std::array<double, 42> new_target_temp_table = grid<42>(248'15, {{25'00, 1273'15}});
// Holds 24 entries 25 K apart up to 823.15, then 21 entries 50 K apart.
constinit const std::array<double, 45> target_temp_table_v3 =
    grid<45>(248'15, {{25'00, 823'15}, {50'00, 1873'15}});

constinit std::array<double, 64> dist_table = distances<64>();
constinit std::array<double, 88> new_dist_table = distances<88>();
constinit const std::array<double, 88> dist_table_v3 = distances<88>();

constinit const std::array<double, 14> temp_table = {-5, 0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 55};

constinit const std::array<double, 86> target_temp_list_of_ems_table = grid<86>(223'15, {{10'00, 1073'15}});
constinit const std::array<double, 20> org_ems_list_of_ems_table = grid<20>(99, {{-1, 80}});
constinit const std::array<double, std::size_t{86}* 20> ems_correct_table = correctedEmissivities();

float distance_calculate(std::uint16_t x) {
  return distanceNumber(__func__, x, dist_table.size());
}

float new_distance_calculate(std::uint16_t x) {
  return distanceNumber(__func__, x, new_dist_table.size());
}

int generate_distance_table() {
  return refill(dist_table, distance_calculate);
}

int generate_new_distance_table() {
  return refill(new_dist_table, new_distance_calculate);
}

}  // namespace talov7::ruzuze
