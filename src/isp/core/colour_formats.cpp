// Conversions between the packed YUV and RGB layouts.

#include <cstring>

#include "isp/core/report.hpp"
#include "isp/core/samples.hpp"
#include "talov7/isp/core/image_helpers.hpp"

namespace talov7::isp {
namespace {

constexpr int kNeutralChroma = 128;

// The members lie in the order of the packed bytes and, being bytes, leave no padding, so
// convertPairs can copy the struct whole. Two pixels share one u and one v.
struct Yuv422Pair {
  std::uint8_t y0, u, y1, v;
};

struct Yuv {
  std::uint8_t y, u, v;
};

struct Rgb {
  std::uint8_t r, g, b;
};

template <typename Pixel>
struct Pair {
  Pixel first, second;
};

// Both matrix conversions end here, so fractions and results beyond a byte are treated alike in
// either direction.
std::uint8_t toByte(double value) {
  return truncateTo<std::uint8_t>(value);
}

// The two pixels share the chroma offsets and differ only in luma. With y 100, u 128 and v 138 the
// offsets are 0 and 10, which gives red 111.4, green 94.19 and blue 100 before toByte.
Pair<Rgb> toRgb(Yuv422Pair pair) {
  const int u = pair.u - kNeutralChroma;
  const int v = pair.v - kNeutralChroma;
  const auto pixel = [u, v](int y) {
    return Rgb{toByte(y + 1.14 * v), toByte(y - 0.394 * u - 0.581 * v), toByte(y + 2.032 * u)};
  };
  return {pixel(pair.y0), pixel(pair.y1)};
}

/// The pair's colour is that of its first pixel.
Yuv422Pair fromRgb(Pair<Rgb> pair) {
  const auto luma = [](Rgb p) { return toByte(0.299 * p.r + 0.587 * p.g + 0.114 * p.b); };
  const Rgb p = pair.first;
  return {luma(p), toByte(-0.147 * p.r - 0.289 * p.g + 0.436 * p.b + kNeutralChroma), luma(pair.second),
          toByte(0.615 * p.r - 0.515 * p.g - 0.1 * p.b + kNeutralChroma)};
}

Pair<Yuv> toYuv444(Yuv422Pair pair) {
  return {{pair.y0, pair.u, pair.v}, {pair.y1, pair.u, pair.v}};
}

// The chroma is added as int, so the sum cannot overflow a byte, and the half is dropped: 101 and
// 104 give 102. Chroma that toYuv444 copied to both pixels comes back unchanged.
Yuv422Pair fromYuv444(Pair<Yuv> pair) {
  const auto mean = [](int a, int b) { return static_cast<std::uint8_t>((a + b) / 2); };
  return {pair.first.y, mean(pair.first.u, pair.second.u), pair.second.y, mean(pair.first.v, pair.second.v)};
}

enum class NoPixels { accepted, refused };

template <typename In, typename Out>
int convertPairs(const std::uint8_t* input, std::uint32_t pixelCount, std::uint8_t* output,
                 Out (*convert)(In), NoPixels noPixels, Where where = Where()) {
  // Checked before the count, so a null pointer fails even with no pixels.
  if (input == nullptr || output == nullptr) return fail({"data is NULL", where});
  if (pixelCount == 0 && noPixels == NoPixels::refused) return fail({"pixel number is 0", where});
  // Works in whole pairs: a count of 5 converts two and leaves the fifth pixel's output untouched.
  for (std::size_t i = 0; i < pixelCount / 2; ++i) {
    In pair;
    // Copying through a local lets the buffers start at any address.
    std::memcpy(&pair, input + i * sizeof(In), sizeof(In));
    const Out converted = convert(pair);
    std::memcpy(output + i * sizeof(Out), &converted, sizeof(Out));
  }
  return kOk;
}

}  // namespace

int rozid_yuv422_to_rgb(const std::uint8_t* yuv422, std::uint32_t pixel_count, std::uint8_t* rgb) {
  return convertPairs(yuv422, pixel_count, rgb, toRgb, NoPixels::accepted);
}

int rozid_rgb_to_yuv422(const std::uint8_t* rgb, std::uint32_t pixel_count, std::uint8_t* yuv422) {
  return convertPairs(rgb, pixel_count, yuv422, fromRgb, NoPixels::accepted);
}

int rozid_yuv422_to_yuv444(const std::uint8_t* yuv422, std::uint32_t pixel_count, std::uint8_t* yuv444) {
  return convertPairs(yuv422, pixel_count, yuv444, toYuv444, NoPixels::refused);
}

int rozid_yuv444_to_yuv422(const std::uint8_t* yuv444, std::uint32_t pixel_count, std::uint8_t* yuv422) {
  return convertPairs(yuv444, pixel_count, yuv422, fromYuv444, NoPixels::refused);
}

}  // namespace talov7::isp
