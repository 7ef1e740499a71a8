#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "talov7/platform/image.hpp"
#include "talov7/view/color.hpp"
#include "talov7/view/outline.hpp"
#include "talov7/view/text.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// A colour at a position from 0 to 1 along a gradient.
struct GradientStop {
  double location = 0;
  Color color;

  bool operator==(const GradientStop&) const = default;
};

/// A blurred, shifted silhouette beneath a drawing. Lengths are points.
struct Shadow {
  Color color = colors::black;
  Point offset;
  double opacity = 0;
  double radius = 3;

  bool operator==(const Shadow&) const = default;
};

/// Draws in points, with y growing downwards. It is lent to a drawing function and valid only inside it.
class Painter {
 public:
  using Drawing = std::function<void(Painter&)>;
  enum class LineEnds { square, round };

  struct Context;
  explicit Painter(Context& context) : context_(context) {}
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// Move, stretch, turn (radians, clockwise) and confine all that is drawn afterwards. A step that makes
  /// no sense, such as a factor of 0 or NaN, hides it instead.
  void translate(double dx, double dy);
  void scale(double factor);
  void rotate(double angle);
  void clip(const Outline& outline);

  /// Undoes the drawing's `translate`, `scale`, `rotate` and `clip` afterwards.
  void scoped(const Drawing& drawing);

  void fill(const Outline& outline, const Color& color);

  /// The line is centred on the outline; square ends stop exactly at its end points.
  void stroke(const Outline& outline, const Color& color, double width, LineEnds ends = LineEnds::square);

  /// Fills with colours that change along the line between the two points.
  void fillGradient(const Outline& outline, std::span<const GradientStop> stops, Point from, Point to);

  /// Stretches the whole image smoothly over the rectangle.
  void drawImage(const Image& image, Rect rect);

  /// With `pixels`, an upright text is rasterised only once for each scale. The caller keeps them with the
  /// text and resets them when that changes.
  struct TextPixels;
  void drawText(const Typeset& text, Point origin, const Color& color,
                std::shared_ptr<TextPixels>* pixels = nullptr);

  /// Draws as one translucent piece, whose parts do not show through each other.
  void withAlpha(double alpha, const Drawing& drawing);

  /// Draws only the shadow of the drawing, which must keep within `extent`.
  void drawShadow(const Shadow& shadow, Rect extent, const Drawing& drawing);

  /// Blurs what has been drawn so far inside the outline, like frosted glass.
  void blur(const Outline& outline, double radius);

 private:
  Context& context_;
};

/// A new image of `size` points at `scale` pixels per point (rounded up to whole pixels), transparent where
/// nothing is drawn. Nothing when it would have no pixels or more than 64 megapixels. Any thread, as long
/// as the drawing touches no view.
std::optional<Image> drawImage(Size size, double scale, const Painter::Drawing& drawing);

}  // namespace talov7::ui
#pragma GCC visibility pop
