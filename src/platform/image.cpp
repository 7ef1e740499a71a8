/*
 * Converts between image files and RGBA pixels whose colours are premultiplied by alpha. Decoding
 * picks the codec by the file's signature, checks the claimed size, lets the codec write straight
 * into the new buffer and passes that through fromRgba, which checks that its size matches the
 * dimensions. Encoding PNG undoes the premultiplication on a copy, while JPEG takes the colour
 * bytes as they are.
 */
#include "talov7/platform/image.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <memory>
#include <vector>

namespace talov7 {
namespace {

constexpr std::size_t kBytesPerPixel = 4;
// 67108864 pixels, which take 256 MiB as RGBA.
constexpr std::uint64_t kMostPixels = 64 << 20;

using JpegCodec = std::unique_ptr<void, decltype(&tjDestroy)>;

/// Makes an image of a size that a file claims, from pixels that `decode` writes or fails to.
template <typename Decode>
std::optional<Image> decoded(std::uint32_t width, std::uint32_t height, Decode decode) {
  // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits. The limit is checked
  // before the buffer is allocated, so a small file cannot claim a huge one.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels == 0 || pixels > kMostPixels) return std::nullopt;
  bool complete = false;
  Data rgba =
      Data::make(pixels * kBytesPerPixel, [&](std::span<std::uint8_t> out) { complete = decode(out); });
  if (!complete) return std::nullopt;
  return Image::fromRgba(static_cast<int>(width), static_cast<int>(height), std::move(rgba));
}

std::optional<Image> decodeJpeg(std::span<const std::uint8_t> file) {
  const JpegCodec codec(tjInitDecompress(), tjDestroy);
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colourSpace = 0;
  if (!codec || tjDecompressHeader3(codec.get(), file.data(), file.size(), &width, &height, &subsampling,
                                    &colourSpace) != 0) {
    return std::nullopt;
  }
  return decoded(width, height, [&](std::span<std::uint8_t> out) {
    // Stopping on warnings makes a truncated or damaged file fail instead of giving a partly
    // filled picture; the scan limit bounds the work that a progressive file can cause.
    constexpr int kFlags = TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING;
    return tjDecompress2(codec.get(), file.data(), file.size(), out.data(), width, 0, height, TJPF_RGBA,
                         kFlags) == 0;
  });
}

/// Replaces every colour byte by `convert(colour, alpha)`.
template <typename Convert>
void convertColours(std::span<std::uint8_t> rgba, Convert convert) {
  for (std::size_t i = 0; i < rgba.size(); i += kBytesPerPixel) {
    const unsigned alpha = rgba[i + 3];
    // Both conversions leave opaque colours unchanged, so these pixels are skipped.
    if (alpha == 255) continue;
    for (std::uint8_t& colour : rgba.subspan(i, 3))
      colour = static_cast<std::uint8_t>(convert(colour, alpha));
  }
}

// Ties libpng's state to a scope, so that it is freed also when the size is refused between the
// start and the end of a read. It is not copyable because two owners would free the same state.
struct Png : png_image {
  Png() : png_image{} { version = PNG_IMAGE_VERSION; }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;
  ~Png() { png_image_free(this); }
};

std::optional<Image> decodePng(std::span<const std::uint8_t> file) {
  Png png;
  if (png_image_begin_read_from_memory(&png, file.data(), file.size()) == 0) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  return decoded(png.width, png.height, [&](std::span<std::uint8_t> out) {
    if (png_image_finish_read(&png, nullptr, out.data(), 0, nullptr) == 0) return false;
    // Adding 127 rounds to the nearest: colour 200 at alpha 128 gives 25727 / 255 = 100. At alpha
    // 0 every colour becomes 0.
    convertColours(out, [](unsigned colour, unsigned alpha) { return (colour * alpha + 127) / 255; });
    return true;
  });
}

}  // namespace

Image::Image(int width, int height, Data rgba, double scale)
    : width_(width), height_(height), scale_(scale), rgba_(std::move(rgba)) {}

std::optional<Image> Image::fromRgba(int width, int height, Data rgba, double scale) {
  // Written as !(scale > 0) so that NaN is refused too. The product starts with a size_t, so it is
  // not computed in int.
  if (width <= 0 || height <= 0 || !(scale > 0) || rgba.size() != kBytesPerPixel * width * height)
    return std::nullopt;
  return Image(width, height, std::move(rgba), scale);
}

std::optional<Image> Image::decode(std::span<const std::uint8_t> file) {
  constexpr std::size_t kSignatureSize = 8;
  if (file.size() < kSignatureSize) return std::nullopt;
  // Whatever lacks the PNG signature goes to the JPEG decoder, which refuses it if it is something
  // else.
  return png_sig_cmp(file.data(), 0, kSignatureSize) == 0 ? decodePng(file) : decodeJpeg(file);
}

std::optional<Image> Image::load(const Path& path) {
  // A file that cannot be read becomes empty data, which decode refuses as too short.
  return decode(files::read(path).value_or(Data()).bytes());
}

Image::Pixel Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint8_t* bytes = rgba_.data() + (static_cast<std::size_t>(y) * width_ + x) * kBytesPerPixel;
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::optional<Data> Image::encodeJpeg(double quality) const {
  // 0.8 becomes 80 and anything above 1 becomes 100; 0.01 and less, and NaN, become 1.
  const int percent = quality > 0.01 ? static_cast<int>(std::lround(100 * std::min(quality, 1.0))) : 1;
  const JpegCodec codec(tjInitCompress(), tjDestroy);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  // False colours carry the measurement, so they keep their full resolution.
  const bool encoded = codec && tjCompress2(codec.get(), rgba_.data(), width_, 0, height_, TJPF_RGBA, &bytes,
                                            &size, TJSAMP_444, percent, TJFLAG_ACCURATEDCT) == 0;
  // The codec allocates the buffer, as it is given a null pointer, so tjFree must release it, also
  // after a failure. The returned Data holds its own copy.
  const std::unique_ptr<unsigned char, decltype(&tjFree)> owner(bytes, tjFree);
  if (!encoded) return std::nullopt;
  return Data(bytes, size);
}

std::optional<Data> Image::encodePng() const {
  std::vector<std::uint8_t> straight(rgba_.begin(), rgba_.end());
  convertColours(straight, [](unsigned colour, unsigned alpha) {
    // The reverse of the rounding in decodePng: 100 at alpha 128 gives 25564 / 128 = 199, so a
    // round trip may lose a step. A colour above its alpha would pass 255 and is capped.
    return alpha == 0 ? 0 : std::min(255U, (colour * 255 + alpha / 2) / alpha);
  });
  Png png;
  png.width = width_;
  png.height = height_;
  png.format = PNG_FORMAT_RGBA;
  // An upper bound for the file; the write then sets size to the bytes really used.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::vector<std::uint8_t> file(size);
  if (png_image_write_to_memory(&png, file.data(), &size, 0, straight.data(), 0, nullptr) == 0)
    return std::nullopt;
  return Data(file.data(), size);
}

}  // namespace talov7
