#include <algorithm>
#include <cstring>

#include "ir/libvadozaess/library.hpp"
#include "platform/vectorised.hpp"

namespace talov7::vadozaess {
namespace {

enum class Transform { kLeft, kRight, kHalfTurn, kMirror, kFlip };

/// Copies `count` pixels that lie `step` pixels apart into a row. Buffers need no alignment.
template <std::ptrdiff_t PixelBytes>
inline void gatherRow(const std::uint8_t* __restrict first, std::ptrdiff_t step, std::ptrdiff_t count,
                      std::uint8_t* __restrict row) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    std::memcpy(row + i * PixelBytes, first + i * step * PixelBytes, PixelBytes);
  }
}

constexpr std::ptrdiff_t kTileSide = 8;
constexpr std::ptrdiff_t kWordBytes = sizeof(std::uint16_t);
/// In pixels: the 16-bit samples of a cache line.
constexpr std::ptrdiff_t kStripWidth = 64 / kWordBytes;

/// Exchanges the rows and columns of a square of 16-bit pixels, in registers: interleaving the upper half of
/// the rows with the lower half three times does that. The strides are in bytes.
inline void transposeTile(const std::uint8_t* in, std::ptrdiff_t inStride, std::uint8_t* out,
                          std::ptrdiff_t outStride) {
  using Row = std::uint16_t __attribute__((vector_size(kTileSide * kWordBytes)));
  Row rows[kTileSide];
  for (std::ptrdiff_t i = 0; i < kTileSide; ++i) std::memcpy(&rows[i], in + i * inStride, sizeof(Row));
  for (int round = 0; round < 3; ++round) {
    Row next[kTileSide];
    for (std::ptrdiff_t i = 0; i < kTileSide / 2; ++i) {
      const Row upper = rows[i];
      const Row lower = rows[i + kTileSide / 2];
      next[2 * i] = __builtin_shufflevector(upper, lower, 0, 8, 1, 9, 2, 10, 3, 11);
      next[2 * i + 1] = __builtin_shufflevector(upper, lower, 4, 12, 5, 13, 6, 14, 7, 15);
    }
    for (std::ptrdiff_t i = 0; i < kTileSide; ++i) rows[i] = next[i];
  }
  for (std::ptrdiff_t i = 0; i < kTileSide; ++i) std::memcpy(out + i * outStride, &rows[i], sizeof(Row));
}

/// Makes column x of a frame `w` wide and `h` high row x of the output. The steps lead from a row to the
/// next, in pixels; one that runs backward makes a quarter turn of it.
template <std::ptrdiff_t PixelBytes>
inline void transpose(const std::uint8_t* in, std::ptrdiff_t inStep, std::ptrdiff_t w, std::ptrdiff_t h,
                      std::uint8_t* out, std::ptrdiff_t outStep) {
  const auto from = [=](std::ptrdiff_t x, std::ptrdiff_t y) { return in + (y * inStep + x) * PixelBytes; };
  const auto to = [=](std::ptrdiff_t x, std::ptrdiff_t y) { return out + (x * outStep + y) * PixelBytes; };
  if (PixelBytes != kWordBytes || w < kTileSide || h < kTileSide) {
    for (std::ptrdiff_t x = 0; x < w; ++x) gatherRow<PixelBytes>(from(x, 0), inStep, h, to(x, 0));
    return;
  }
  // The tiles go down strips of a cache line's width, so that each line of the input is read once whole, and
  // the few rows of the output that a strip writes stay in the cache until their lines are full. (Down the
  // columns of single tiles, the input's lines had to be fetched again for each tile across them.) The last
  // tile of a row or a column overlaps its neighbour rather than the frame's edge.
  for (std::ptrdiff_t strip = 0; strip < w; strip += kStripWidth) {
    for (std::ptrdiff_t top = 0; top < h; top += kTileSide) {
      const std::ptrdiff_t y = std::min(top, h - kTileSide);
      for (std::ptrdiff_t left = strip; left < std::min(w, strip + kStripWidth); left += kTileSide) {
        const std::ptrdiff_t x = std::min(left, w - kTileSide);
        transposeTile(from(x, y), inStep * PixelBytes, to(x, y), outStep * PixelBytes);
      }
    }
  }
}

template <std::ptrdiff_t PixelBytes>
inline void movePixels(Transform transform, const std::uint8_t* in, Resolution resolution,
                       std::uint8_t* out) {
  const std::ptrdiff_t w = resolution.width;
  const std::ptrdiff_t h = resolution.height;
  const auto from = [=](std::ptrdiff_t x, std::ptrdiff_t y) { return in + (y * w + x) * PixelBytes; };
  const auto to = [=](std::ptrdiff_t index) { return out + index * PixelBytes; };
  switch (transform) {
    case Transform::kLeft:
      transpose<PixelBytes>(in, w, w, h, to((w - 1) * h), -h);
      break;
    case Transform::kRight:
      transpose<PixelBytes>(from(0, h - 1), -w, w, h, out, h);
      break;
    case Transform::kHalfTurn:
      gatherRow<PixelBytes>(from(w - 1, h - 1), -1, w * h, out);
      break;
    case Transform::kMirror:
      for (std::ptrdiff_t y = 0; y < h; ++y) gatherRow<PixelBytes>(from(w - 1, y), -1, w, to(y * w));
      break;
    case Transform::kFlip:
      for (std::ptrdiff_t y = 0; y < h; ++y) std::memmove(to(y * w), from(0, h - 1 - y), w * PixelBytes);
      break;
  }
}

TALOV7_VECTORISED int apply(const char* function, Transform transform, const void* source,
                            Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  if (source == nullptr || destination == nullptr || resolution.pixels() == 0) {
    return VADOZA_FAIL_IN(function, "data is NULL");
  }
  const auto* in = static_cast<const std::uint8_t*>(source);
  auto* out = static_cast<std::uint8_t*>(destination);
  switch (format) {
    case IR_PROC_src_fmt_t::kY14:
      movePixels<2>(transform, in, resolution, out);
      return kOk;
    case IR_PROC_src_fmt_t::kRgb:
    case IR_PROC_src_fmt_t::kBgr:
      movePixels<3>(transform, in, resolution, out);
      return kOk;
  }
  VADOZA_ERROR_IN(function, "input format not supported yet");
  return kUnsupportedFormat;
}

}  // namespace

int rotate_left_90(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return vectorised<apply>(__func__, Transform::kLeft, source, resolution, format, destination);
}

int rotate_right_90(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return vectorised<apply>(__func__, Transform::kRight, source, resolution, format, destination);
}

int rotate_180(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return vectorised<apply>(__func__, Transform::kHalfTurn, source, resolution, format, destination);
}

int mirror(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return vectorised<apply>(__func__, Transform::kMirror, source, resolution, format, destination);
}

int flip(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return vectorised<apply>(__func__, Transform::kFlip, source, resolution, format, destination);
}

}  // namespace talov7::vadozaess
