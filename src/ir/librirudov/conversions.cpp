/*
 * Converts pixel buffers between 16-bit and 14-bit samples, grey, RGB and YUV, and splits raw data
 * in two. The pixel conversions pass through `checked`, which refuses bad arguments and then runs
 * one of the loops by way of `vectorised`. The loops themselves check nothing. Counts are pixels,
 * not bytes, so the caller must size each buffer for its format: 3 bytes a pixel for RGB and
 * YUV444, 2 for YUV422.
 */
#include <cstring>

#include "ir/librirudov/library.hpp"
#include "platform/vectorised.hpp"

namespace talov7::rirudov {
namespace {

constexpr int kMaxByte = 255;
constexpr std::uint8_t kNeutralChroma = 128;

/// Runs a conversion, with any further arguments, after the checks that all of them share.
template <auto kConvert, typename In, typename Out, typename... More>
int checked(const char* function, const In* source, std::int32_t count, Out* destination, More... more) {
  // The name comes from the caller because __func__ in here would name this template instead.
  if (source == nullptr || destination == nullptr) return RIRUDOV_FAIL_IN(function, "data is NULL");
  // Negative counts must stop here, as the cast to size_t below would make them huge.
  if (count < 1) return RIRUDOV_FAIL_IN(function, "pixel number is 0");
  vectorised<kConvert>(source, static_cast<std::size_t>(count), destination, more...);
  return kOk;
}

// Multiplies before dividing, to keep the precision: 8192 * 255 / 16383 gives 127. The limit comes
// first because a larger sample would overflow the byte: 20000 would give 311, which wraps to 55.
constexpr std::uint8_t grey(std::uint32_t value) {
  return std::min<std::uint32_t>(value, kMaxY14) * kMaxByte / kMaxY14;
}

constexpr std::uint8_t clampByte(int value) {
  return std::clamp(value, 0, kMaxByte);
}

// Chroma is centred on 128, so it is shifted to a signed offset first. The results are cut toward
// zero, then limited to a byte: y = 100, u = 128, v = 138 gives 111, 94, 100.
inline void writeRgb(int y, int u, int v, std::uint8_t* rgb) {
  u -= kNeutralChroma;
  v -= kNeutralChroma;
  rgb[0] = clampByte(static_cast<int>(y + 1.14 * v));
  rgb[1] = clampByte(static_cast<int>((y - 0.394 * u) - 0.581 * v));
  rgb[2] = clampByte(static_cast<int>(y + 2.032 * u));
}

// Takes the full 16-bit range to the 14-bit one: 65535 becomes 16383.
TALOV7_VECTORISED void dropLowBits(const std::uint16_t* in, std::size_t count, std::uint16_t* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = in[i] >> 2;
}

TALOV7_VECTORISED void toGrey(const std::uint16_t* in, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = grey(in[i]);
}

TALOV7_VECTORISED void toGreyRgb(const std::uint16_t* in, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = grey(in[i]);
}

TALOV7_VECTORISED void toGreyYuv(const std::uint16_t* in, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    out[3 * i] = grey(in[i]);
    // Neutral chroma adds nothing in writeRgb, so a later conversion to RGB gives back the same
    // grey.
    out[3 * i + 1] = out[3 * i + 2] = kNeutralChroma;
  }
}

// Two pixels of 3 bytes become 4 bytes that share the averaged chroma; u values of 100 and 103
// give 101. An odd last pixel has no partner and is left out: a count of 5 writes 8 bytes.
TALOV7_VECTORISED void halveChroma(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  for (std::size_t pair = 0; pair < count / 2; ++pair, in += 6, out += 4) {
    const int y0 = in[0], u = (in[1] + in[4]) / 2, y1 = in[3], v = (in[2] + in[5]) / 2;
    out[0] = y0;
    out[1] = u;
    out[2] = y1;
    out[3] = v;
  }
}

TALOV7_VECTORISED void pairsToRgb(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  for (std::size_t pair = 0; pair < count / 2; ++pair, in += 4, out += 6) {
    const int y0 = in[0], u = in[1], y1 = in[2], v = in[3];
    writeRgb(y0, u, v, out);
    writeRgb(y1, u, v, out + 3);
  }
  // The last pixel of an odd count has a luma and a u byte, but its v would lie beyond the row's
  // data. With 5 pixels, `in` now stands at byte 8 of 10 and `out` at byte 12.
  if (count % 2 != 0) writeRgb(in[0], in[1], kNeutralChroma, out);
}

TALOV7_VECTORISED void pixelsToRgb(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < 3 * count; i += 3) writeRgb(in[i], in[i + 1], in[i + 2], out + i);
}

TALOV7_VECTORISED void swapRedAndBlue(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < 3 * count; i += 3) {
    // All three are read before the first write, so that red survives when a pixel is swapped in
    // place.
    const std::uint8_t red = in[i], green = in[i + 1], blue = in[i + 2];
    out[i] = blue;
    out[i + 1] = green;
    out[i + 2] = red;
  }
}

TALOV7_VECTORISED void addToLuma(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                 std::int32_t offset) {
  // Steps over the chroma: only the even bytes are written, and the odd ones of the destination
  // keep what they held.
  for (std::size_t i = 0; i < 2 * count; i += 2) {
    // The unsigned sum avoids signed overflow with extreme offsets, and the 16-bit cast restores
    // the sign: 30 with an offset of -50 gives -20, which is limited to 0.
    out[i] = clampByte(static_cast<std::int16_t>(in[i] + static_cast<std::uint32_t>(offset)));
  }
}

}  // namespace

std::uint8_t num_y14_to_y8(std::uint32_t value) {
  return grey(value);
}

int y16_to_y14(const std::uint16_t* source, std::int32_t count, std::uint16_t* destination) {
  return checked<dropLowBits>(__func__, source, count, destination);
}

int y14_to_y8(const std::uint16_t* source, std::int32_t count, std::uint8_t* destination) {
  return checked<toGrey>(__func__, source, count, destination);
}

int y14_to_rgb(const std::uint16_t* source, std::int32_t count, std::uint8_t* destination) {
  return checked<toGreyRgb>(__func__, source, count, destination);
}

int y14_to_yuv444(const std::uint16_t* source, std::int32_t count, std::uint8_t* destination) {
  return checked<toGreyYuv>(__func__, source, count, destination);
}

int yuv444_to_yuv422(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination) {
  return checked<halveChroma>(__func__, source, count, destination);
}

int yuv422_add_y(const std::uint8_t* source, std::int32_t count, std::int32_t offset,
                 std::uint8_t* destination) {
  // The offset goes last, since `checked` hands further arguments on behind the destination.
  return checked<addToLuma>(__func__, source, count, destination, offset);
}

int yuv422_to_rgb(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination) {
  return checked<pairsToRgb>(__func__, source, count, destination);
}

int yuv444_to_rgb(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination) {
  return checked<pixelsToRgb>(__func__, source, count, destination);
}

int rgb_to_bgr(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination) {
  return checked<swapRedAndBlue>(__func__, source, count, destination);
}

// The lengths are bytes, and either may be 0. With lengths 4 and 6, `first` gets bytes 0 to 3 and
// `second` bytes 4 to 9.
int raw_data_cut(const std::uint8_t* source, std::int32_t first_length, std::uint32_t second_length,
                 std::uint8_t* first, std::uint8_t* second) {
  if (source == nullptr || first == nullptr || second == nullptr) return RIRUDOV_FAIL("data is NULL");
  // A negative second length arrives as 2 GiB or more.
  if (first_length < 0 || second_length > INT32_MAX) return RIRUDOV_FAIL("pixel number is 0");
  // This copy runs first, so `first` must not reach into the part of the source that the next line
  // still reads.
  std::memmove(first, source, first_length);
  std::memmove(second, source + first_length, second_length);
  return kOk;
}

}  // namespace talov7::rirudov
