/*
 * Turns 14-bit samples into YUV 4:2:2 bytes through one of several fixed palettes. The palettes
 * are worked out at compile time from five anchor colours each, so a call only checks its
 * arguments, picks a palette by mode and codes the samples. In mode 3, sample 2048 has level 2048
 * >> 6 = 32, halfway between the first two anchors, so its Y is 30.
 */
#include <array>

#include "ir/libvadozaess/library.hpp"
#include "ir/yuv_palette.hpp"

namespace talov7::vadozaess {
namespace {

constexpr int kFirstMode = 1;
constexpr int kLastMode = 15;

/// A palette runs in straight lines through its colours at these levels.
constexpr int kAnchorLevels[] = {0, 64, 128, 192, 255};

struct Anchors {
  int mode;
  ir::YuvColour colours[std::size(kAnchorLevels)];
};

constexpr Anchors kAnchors[] = {
    {1, {{0, 128, 128}, {64, 128, 128}, {128, 128, 128}, {192, 128, 128}, {255, 128, 128}}},
    {3, {{0, 128, 128}, {60, 183, 186}, {112, 78, 213}, {181, 27, 180}, {254, 123, 129}}},
    {4, {{0, 128, 128}, {26, 244, 109}, {120, 79, 42}, {207, 11, 162}, {76, 85, 255}}},
    {5, {{60, 166, 180}, {30, 246, 113}, {173, 146, 5}, {205, 12, 114}, {71, 98, 242}}},
    {6, {{0, 128, 128}, {57, 206, 87}, {187, 22, 84}, {114, 63, 228}, {251, 127, 131}}},
    {7, {{1, 128, 128}, {85, 128, 128}, {169, 128, 128}, {160, 112, 174}, {78, 85, 255}}},
    {8, {{0, 128, 128}, {84, 136, 103}, {173, 68, 122}, {187, 22, 176}, {76, 85, 255}}},
    {9, {{0, 128, 128}, {67, 136, 80}, {193, 38, 84}, {103, 107, 236}, {255, 128, 128}}},
    {10, {{1, 132, 127}, {126, 85, 38}, {136, 195, 137}, {130, 54, 217}, {255, 128, 128}}},
    {11, {{255, 128, 128}, {191, 128, 128}, {127, 128, 128}, {63, 128, 128}, {0, 128, 128}}},
};

/// By mode; the reserved modes keep (0, 0, 0) at every level.
constexpr auto kPalettes = [] {
  // The extra slot lets a mode index the array directly; slot 0 is never reached.
  std::array<ir::YuvPalette, kLastMode + 1> palettes{};
  for (const Anchors& anchors : kAnchors) {
    palettes[anchors.mode] = ir::paletteThrough(kAnchorLevels, anchors.colours);
  }
  return palettes;
}();

}  // namespace

// The destination must hold two bytes per sample. A count of 0 writes nothing and succeeds.
int y14_map_to_yuyv_pseudocolor(const std::uint16_t* source, std::uint32_t count, std::int32_t mode,
                                std::uint8_t* destination) {
  if (source == nullptr || destination == nullptr) return VADOZA_FAIL("data is NULL");
  // Keeps the index below within the array. Modes 2 and 12 to 15 pass too, and code every sample
  // as zero bytes.
  if (mode < kFirstMode || mode > kLastMode) return VADOZA_FAIL("color mode unsupported!");

  ir::codeAsYuv422({source, count}, kPalettes[mode].data(), destination);
  return kOk;
}

}  // namespace talov7::vadozaess
