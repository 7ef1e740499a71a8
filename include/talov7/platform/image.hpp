#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"
#include "talov7/platform/geometry.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// An immutable bitmap: rows of red, green, blue and alpha bytes without padding, the colours
/// premultiplied by alpha. Copies share the pixels. Any thread.
class Image {
 public:
  struct Pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    bool operator==(const Pixel&) const = default;
  };

  /// Nothing unless both sizes and the scale are positive and `rgba` holds width × height × 4 bytes.
  static std::optional<Image> fromRgba(int width, int height, Data rgba, double scale = 1);

  /// The picture of a JPEG or PNG file; nothing when it is neither, damaged or above 64 megapixels.
  static std::optional<Image> decode(std::span<const std::uint8_t> file);
  static std::optional<Image> load(const Path& path);

  /// In pixels.
  int width() const { return width_; }
  int height() const { return height_; }

  /// Pixels per point, and the size in points.
  double scale() const { return scale_; }
  Size size() const { return {width_ / scale_, height_ / scale_}; }

  const Data& rgba() const { return rgba_; }

  /// Transparent outside the image.
  Pixel pixel(int x, int y) const;

  /// A JPEG file of the quality 0 to 1; what is transparent turns black.
  std::optional<Data> encodeJpeg(double quality) const;
  std::optional<Data> encodePng() const;

 private:
  Image(int width, int height, Data rgba, double scale);

  int width_;
  int height_;
  double scale_;
  Data rgba_;
};

}  // namespace talov7
#pragma GCC visibility pop
