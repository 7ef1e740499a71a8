/*
 * Makes images in memory and reads a colour from hex text. The drawn images come from
 * `ui::drawImage` at the screen's scale, and those with rounded corners all go through `rounded`,
 * which clips before it draws. Cropping draws nothing: it copies pixel rows and keeps the image's
 * own scale. An image that can't be made is an empty optional, which callers here pass on, while a
 * colour text of the wrong length gives the clear colour.
 */
#include "talov7/support/drawing.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "talov7/view/painter.hpp"

namespace talov7 {
namespace {

using ui::Outline;
using ui::Painter;

Rect boxOf(Size size) {
  return {0, 0, size.width, size.height};
}

// The largest radius at which two corner arcs still fit on the shorter side: a square turns into a
// circle, and 100 × 60 gives 30, a shape with two round ends.
double halfShorterSide(const Image& image) {
  return std::min(image.size().width, image.size().height) / 2;
}

/// The image with rounded corners, and over it what `decorate` draws.
std::optional<Image> rounded(const Image& image, double radius, const Painter::Drawing& decorate = {}) {
  return ui::drawImage(image.size(), device::screen().scale, [&](Painter& painter) {
    // The clip must come first. It also holds for `decorate`, which therefore can't paint outside
    // the rounded outline.
    painter.clip(Outline::rect(boxOf(image.size()), radius));
    painter.drawImage(image, boxOf(image.size()));
    if (decorate) decorate(painter);
  });
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  // In a blank text nothing is found and the result is `npos`, which `std::min` turns into the
  // full length, so all of it goes. The search from the end then yields `npos` too, and adding 1
  // wraps to 0, an empty text.
  text.remove_prefix(std::min(text.find_first_not_of(kSpace), text.size()));
  return text.substr(0, text.find_last_not_of(kSpace) + 1);
}

}  // namespace

std::optional<Image> kw_createImageWithColor(const ui::Color& color, Size size) {
  return ui::drawImage(size, device::screen().scale,
                       [&](Painter& painter) { painter.fill(Outline::rect(boxOf(size)), color); });
}

std::optional<Image> kw_createRoundedImageWithColor(const ui::Color& color, Size size) {
  const std::optional<Image> plain = kw_createImageWithColor(color, size);
  return plain ? kw_imageWithOriginalImage(*plain) : std::nullopt;
}

std::optional<Image> kw_imageWithOriginalImage(const Image& image) {
  return rounded(image, halfShorterSide(image));
}

std::optional<Image> kw_imageWithOriginalImage(const Image& image, const ui::Color& borderColor,
                                               double borderWidth) {
  const double radius = halfShorterSide(image);
  return rounded(image, radius, [&](Painter& painter) {
    // The path lies half a border inside the edge, so that the clip doesn't cut the outer half of
    // the stroke: radius 30 and width 4 give a path at 28, covering 26 to 30.
    painter.stroke(Outline::circle(boxOf(image.size()).center(), radius - borderWidth / 2), borderColor,
                   borderWidth);
  });
}

std::optional<Image> imageWithCornerRadius(const Image& image, double radius) {
  return rounded(image, radius);
}

std::optional<Image> imageByCropToRect(const Image& image, Rect rect) {
  const double scale = image.scale();
  // The rectangle is in points and is widened to whole pixels, then held within the image. At
  // scale 2, x = 10.3 and width 5 run from 20.6 to 30.6, which becomes pixels 20 to 31, 11 in all.
  const double left = std::max(std::floor(rect.x * scale), 0.0);
  const double top = std::max(std::floor(rect.y * scale), 0.0);
  const double right = std::min<double>(std::ceil(rect.maxX() * scale), image.width());
  const double bottom = std::min<double>(std::ceil(rect.maxY() * scale), image.height());
  // Written as a negation so that NaN fails as well. The size is tested by itself because rounding
  // outwards would make a pixel out of a zero width; a rectangle beside the image ends with `left
  // >= right`.
  if (!(rect.width > 0 && rect.height > 0 && left < right && top < bottom)) return std::nullopt;

  constexpr std::size_t kPixelSize = sizeof(Image::Pixel);
  const int width = static_cast<int>(right - left);
  const int height = static_cast<int>(bottom - top);
  const std::size_t stride = kPixelSize * image.width();
  const std::size_t rowSize = kPixelSize * width;
  const std::uint8_t* corner =
      image.rgba().data() + stride * static_cast<int>(top) + kPixelSize * static_cast<int>(left);
  Data rgba = Data::make(rowSize * height, [&](std::span<std::uint8_t> out) {
    // The source advances by the full image row and the output by the cropped row, so the rows
    // can't be copied in one piece.
    for (int y = 0; y < height; ++y) std::copy_n(corner + stride * y, rowSize, &out[rowSize * y]);
  });
  return Image::fromRgba(width, height, std::move(rgba), scale);
}

// Surrounding space, then `0x`, then `#` are taken off, and exactly six characters must remain.
// "#FF8000" gives 255, 128 and 0, each divided by 255. `alpha` has no effect on the clear colour
// returned for other lengths.
ui::Color colorWithHexString(std::string_view text, double alpha) {
  constexpr std::size_t kDigits = 6;
  text = trimmed(text);
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != kDigits) return ui::colors::clear;

  const auto component = [&](std::size_t at) {
    // Stays 0 if `from_chars` finds no hex digit, since it then leaves the value alone.
    std::uint8_t value = 0;
    std::from_chars(text.data() + at, text.data() + at + 2, value, 16);
    return value / 255.0F;
  };
  return ui::Color::rgb(component(0), component(2), component(4), alpha);
}

}  // namespace talov7
