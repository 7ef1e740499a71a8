#pragma once

#include <optional>
#include <string_view>

#include "talov7/platform/image.hpp"
#include "talov7/view/color.hpp"

// Small pictures and colours for a host's interface. Lengths are points. A new image has the screen's
// scale and is transparent where nothing is drawn; an empty size gives nothing. Any thread.

#pragma GCC visibility push(default)
namespace talov7 {

std::optional<Image> kw_createImageWithColor(const ui::Color& color, Size size);

/// A disc or capsule of the colour.
std::optional<Image> kw_createRoundedImageWithColor(const ui::Color& color, Size size);

/// The image cut to a disc, or to a capsule when it is not square.
std::optional<Image> kw_imageWithOriginalImage(const Image& image);

/// The same with a ring about its centre, whose outer edge touches the longer edges.
std::optional<Image> kw_imageWithOriginalImage(const Image& image, const ui::Color& borderColor,
                                               double borderWidth);

std::optional<Image> imageWithCornerRadius(const Image& image, double radius);

/// The pixels that the rectangle touches, at the image's own scale; nothing when there are none.
std::optional<Image> imageByCropToRect(const Image& image, Rect rect);

/// The colour of six hexadecimal digits, optionally after "0x" and "#" and amid white space. Any other
/// length gives the clear colour; a pair that does not begin with a digit counts as 0.
ui::Color colorWithHexString(std::string_view text, double alpha = 1);

}  // namespace talov7
#pragma GCC visibility pop
