/*
 * Holds tables of register addresses and values for high and low gain, all fixed at compile time.
 * The long low-gain table is derived from the long high-gain one by replacing the values that
 * differ, so an edit to the latter reaches both. The two short tables are written out in full and
 * do not follow the long ones.
 */
#include "talov7/camera/gain_tables.hpp"

namespace talov7 {
namespace {

// A sequence, not a map: addresses 0, 1, 286, 287 and 290 occur twice. The array size must match
// the list, because missing entries would silently become {0, 0}.
constexpr std::array<SensorRegisterSetting, 122> kHighGain = {{
    {0, 47},    {1, 1},     {2, 127},  {3, 20},   {4, 0},     {5, 0},    {6, 5},    {7, 3},    {8, 32},
    {9, 7},     {10, 8},    {11, 7},   {12, 32},  {13, 21},   {14, 28},  {15, 25},  {16, 25},  {17, 50},
    {18, 0},    {19, 36},   {20, 1},   {21, 0},   {22, 1},    {23, 0},   {24, 3},   {25, 2},   {26, 19},
    {27, 33},   {28, 1},    {29, 7},   {30, 4},   {31, 1},    {32, 1},   {33, 69},  {34, 1},   {35, 175},
    {36, 24},   {37, 4},    {38, 4},   {39, 3},   {40, 3},    {41, 3},   {42, 0},   {43, 0},   {44, 1},
    {45, 0},    {46, 1},    {47, 3},   {48, 0},   {49, 0},    {50, 8},   {370, 3},  {371, 3},  {53, 0},
    {52, 0},    {88, 15},   {51, 0},   {89, 39},  {90, 6},    {54, 184}, {55, 11},  {56, 202}, {57, 8},
    {58, 156},  {59, 139},  {60, 115}, {61, 95},  {62, 10},   {63, 64},  {64, 196}, {65, 255}, {66, 4},
    {67, 4},    {68, 7},    {69, 6},   {70, 5},   {71, 3},    {72, 0},   {73, 7},   {74, 6},   {75, 5},
    {76, 3},    {77, 0},    {78, 3},   {79, 3},   {80, 3},    {81, 3},   {82, 3},   {84, 3},   {85, 3},
    {86, 3},    {87, 3},    {91, 1},   {92, 0},   {305, 32},  {277, 1},  {278, 0},  {316, 1},  {317, 0},
    {308, 206}, {309, 0},   {281, 0},  {282, 0},  {320, 0},   {321, 0},  {273, 94}, {274, 2},  {306, 94},
    {307, 2},   {0, 47},    {1, 1},    {312, 75}, {313, 0},   {328, 94}, {329, 2},  {286, 4},  {287, 1},
    {290, 204}, {326, 205}, {286, 4},  {287, 1},  {290, 204},
}};

/// The registers in which low gain differs.
constexpr SensorRegisterSetting kLowGainChanges[] = {
    {2, 35},   {3, 94},  {7, 0},  {8, 55},  {10, 0},  {12, 55}, {27, 46},
    {35, 168}, {89, 42}, {90, 8}, {54, 78}, {55, 12}, {66, 7},  {67, 7},
};

// Keeps the length and order of kHighGain and replaces values by address: {2, 127} becomes {2,
// 35}, while {0, 47} stays. A change whose address is not in kHighGain would have no effect.
constexpr auto lowGain() {
  auto table = kHighGain;
  for (SensorRegisterSetting& setting : table) {
    for (const SensorRegisterSetting& change : kLowGainChanges) {
      if (setting.address == change.address) setting = change;
    }
  }
  return table;
}

}  // namespace

constexpr std::array<SensorRegisterSetting, 122> kw_high_gc_v7_Setting = kHighGain;
constexpr std::array<SensorRegisterSetting, 122> kw_low_gc_v7_Setting = lowGain();

// Lists the same 13 addresses as kw_low_gain_setting, so that either table replaces every value of
// the other. Keep the two in step.
constexpr std::array<SensorRegisterSetting, 13> kw_high_gain_setting = {{
    {2, 96},
    {3, 18},
    {6, 2},
    {7, 5},
    {8, 32},
    {10, 8},
    {12, 32},
    {54, 240},
    {55, 10},
    {89, 39},
    {90, 6},
    {66, 2},
    {67, 0},
}};

constexpr std::array<SensorRegisterSetting, 13> kw_low_gain_setting = {{
    {2, 35},
    {3, 94},
    {6, 3},
    {7, 0},
    {8, 55},
    {10, 0},
    {12, 55},
    {54, 78},
    {55, 12},
    {89, 42},
    {90, 8},
    {66, 7},
    {67, 7},
}};

}  // namespace talov7
