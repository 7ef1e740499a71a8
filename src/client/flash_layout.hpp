#pragma once

#include <cstddef>
#include <cstdint>

#include "isp/core/calibration_tables.hpp"

// What lies where in the camera's flash.
namespace talov7::flash {

inline constexpr std::uint32_t kEraseBlockSize = 0x8000;

struct Area {
  std::uint32_t address;
  std::uint32_t length;
};

inline constexpr Area kPartNumber = {0x42000, 48};
inline constexpr Area kSerialNumber = {0x42030, 16};
inline constexpr Area kOemData = {0x7FB000, 20480};

/// The calibration items, in the order in which they are provided.
enum class Item { kt, bt, nucT, k, deadPixels, cover, tempParams, smartData, offsetCodes };
inline constexpr std::size_t kItemCount = 9;

struct Layout {
  Item item;
  std::uint32_t lowAddress;
  std::uint32_t highAddress;
  std::uint32_t length;
  bool bigEndian;
  const char* cacheFile;
  const char* bundleFile;
  float progress;
  isp::TableKind kind;  ///< Of the cached file.

  constexpr Area area(bool gainHigh) const { return {gainHigh ? highAddress : lowAddress, length}; }
};

using isp::TableKind;

// clang-format off
inline constexpr Layout kItems[kItemCount] = {
    {Item::kt,          0xD1000,  0xD8000,  2402,  true,  "kt.bin",        "kt.bin",        0.1F, TableKind::driftGains},
    {Item::bt,          0xD2000,  0xD9000,  2402,  true,  "bt.bin",        "bt.bin",        0.2F, TableKind::driftOffsets},
    {Item::nucT,        0xD3000,  0xDA000,  16384, true,  "nuc_t.bin",     "nuc_t.bin",     0.3F, TableKind::nucT},
    {Item::k,           0x127000, 0x16F000, 98304, false, "k.bin",         "k.bin",         0.4F, TableKind::gains},
    {Item::deadPixels,  0x44000,  0x44000,  6144,  false, "dp.bin",        "dp.bin",        0.5F, TableKind::deadPixels},
    {Item::cover,       0xDF000,  0xF7000,  98304, false, "rmvc.bin",      "cover.bin",     0.6F, TableKind::cover},
    {Item::tempParams,  0xD7000,  0xDE000,  48,    true,  "tempparam.bin", "tempparam.bin", 0.7F, TableKind::tempParams},
    {Item::smartData,   0x78000,  0x7B000,  256,   false, "smartData.bin", "smartData.bin", 0.8F, TableKind::trims},
    {Item::offsetCodes, 0x8B000,  0xB5000,  55752, false, "ooc.bin",       "ooc.bin",       1.0F, TableKind::offsetCodes},
};
// clang-format on

constexpr const Layout& layoutOf(Item item) {
  return kItems[static_cast<std::size_t>(item)];
}

/// The flash holds one offset code a byte, the cache two.
inline constexpr std::size_t kPackedOffsetCodesLength = 26260;

/// The items that the factory keeps a second copy of, and how far behind the first that lies.
inline constexpr Item kItemsWithFactoryCopy[] = {Item::kt, Item::bt, Item::nucT, Item::tempParams};
inline constexpr std::uint32_t kFactoryCopyDistance = 0x42E000 - 0xD1000;

// The runs of erase blocks that are rewritten to change an item.

inline constexpr Area kTemperatureBlocks = {0xD0000, 2 * kEraseBlockSize};
inline constexpr Area kOemBlocks = {0x7F0000, 2 * kEraseBlockSize};

constexpr Area coverBlocks(bool gainHigh) {
  return {gainHigh ? 0xF0000U : 0xD0000U, 5 * kEraseBlockSize};
}

}  // namespace talov7::flash
