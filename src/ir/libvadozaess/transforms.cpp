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

template <std::ptrdiff_t PixelBytes>
inline void movePixels(Transform transform, const std::uint8_t* in, Resolution resolution,
                       std::uint8_t* out) {
  const std::ptrdiff_t w = resolution.width;
  const std::ptrdiff_t h = resolution.height;
  const auto from = [=](std::ptrdiff_t x, std::ptrdiff_t y) { return in + (y * w + x) * PixelBytes; };
  const auto to = [=](std::ptrdiff_t index) { return out + index * PixelBytes; };
  switch (transform) {
    case Transform::kLeft:
      for (std::ptrdiff_t x = 0; x < w; ++x) gatherRow<PixelBytes>(from(w - 1 - x, 0), w, h, to(x * h));
      break;
    case Transform::kRight:
      for (std::ptrdiff_t x = 0; x < w; ++x) gatherRow<PixelBytes>(from(x, h - 1), -w, h, to(x * h));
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
  return apply(__func__, Transform::kLeft, source, resolution, format, destination);
}

int rotate_right_90(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return apply(__func__, Transform::kRight, source, resolution, format, destination);
}

int rotate_180(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return apply(__func__, Transform::kHalfTurn, source, resolution, format, destination);
}

int mirror(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return apply(__func__, Transform::kMirror, source, resolution, format, destination);
}

int flip(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  return apply(__func__, Transform::kFlip, source, resolution, format, destination);
}

}  // namespace talov7::vadozaess
