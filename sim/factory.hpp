#pragma once

// The factory's calibration, worked out from the physical model. The bundle's generator uses it too, so it
// calls nothing of the platform.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "specimen.hpp"

namespace talov7::sim {

using Bytes = std::vector<std::uint8_t>;

/// Where a table lives. Addresses are in the order of `Gain`; a table without a spare copy has 0 for it.
struct TablePlace {
  Table table;
  const char* fileName;
  std::array<std::uint32_t, 2> address;
  std::array<std::uint32_t, 2> spareAddress;
  bool bigEndianInFlash;
};

inline constexpr TablePlace kTablePlaces[] = {
    {Table::kt, "kt.bin", {0xD8000, 0xD1000}, {0x435000, 0x42E000}, true},
    {Table::bt, "bt.bin", {0xD9000, 0xD2000}, {0x436000, 0x42F000}, true},
    {Table::nucT, "nuc_t.bin", {0xDA000, 0xD3000}, {0x437000, 0x430000}, true},
    {Table::temperatureParameters, "tempparam.bin", {0xDE000, 0xD7000}, {0x43B000, 0x434000}, true},
    {Table::k, "k.bin", {0x16F000, 0x127000}, {}, false},
    {Table::deadPixels, "dp.bin", {0x44000, 0x44000}, {}, false},
    {Table::cover, "cover.bin", {0xF7000, 0xDF000}, {}, false},
    {Table::trims, "smartData.bin", {0x7B000, 0x78000}, {}, false},
    {Table::offsetCodes, "ooc.bin", {0xB5000, 0x8B000}, {}, false},
};

Bytes littleEndian(std::span<const std::uint16_t> words);

/// A table as its file holds it.
Bytes calibrate(const Specimen& specimen, Table table, Gain gain);

/// The bytes of a table's file as the flash holds them.
Bytes flashForm(const TablePlace& place, std::span<const std::uint8_t> file);

}  // namespace talov7::sim
