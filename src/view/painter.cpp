/*
 * Draws shapes, images and text through Cairo and converts between Cairo's pixels and images. A
 * drawing starts in paintSurface, which wraps a surface in a Painter and scales it; the Painter's
 * methods then set a source and a path and paint. Matrix and clip live in the Cairo context, so a
 * change to them lasts until the enclosing scoped or withAlpha returns. A Cairo context keeps its
 * first error and ignores later calls, which is why matrices and points are tested before they
 * reach it.
 */
#include "talov7/view/painter.hpp"

#include <cmath>
#include <cstring>

#include "talov7/platform/app.hpp"
#include "view/cairo_canvas.hpp"
#include "view/rects.hpp"

namespace talov7::ui {
namespace {

constexpr double kLongestSide = 32767;
// This is 67,108,864 pixels, or 256 MiB at four bytes each: 8192 by 8192 just passes.
constexpr double kMostPixels = 64 << 20;
constexpr std::size_t kBytesPerPixel = 4;

/// Cairo gives up for good on a matrix that it cannot invert, so those never reach it.
void transform(cairo_t* cairo, const cairo_matrix_t& step) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cairo, &matrix);
  // The step applies before the matrix already set, so it counts in current units: after a scale
  // by 2, a translation by 10 moves the drawing 20 pixels.
  cairo_matrix_multiply(&matrix, &step, &matrix);
  if (std::isnormal(matrix.xx * matrix.yy - matrix.xy * matrix.yx) && std::isfinite(matrix.x0 + matrix.y0)) {
    cairo_set_matrix(cairo, &matrix);
  } else {
    // An empty clip lets nothing through until the state is restored, so a scale by 0 makes what
    // follows invisible.
    cairo_new_path(cairo);
    cairo_clip(cairo);
  }
}

/// An outline with a point that is nowhere becomes an empty path.
void setPath(cairo_t* cairo, const Outline& outline) {
  cairo_new_path(cairo);
  for (const auto& [verb, to, control1, control2] : outline.steps()) {
    // One NaN or infinity makes the whole sum non-finite, so a single test covers all six numbers.
    if (!std::isfinite(to.x + to.y + control1.x + control1.y + control2.x + control2.y)) {
      return cairo_new_path(cairo);
    }
    switch (verb) {
      case Outline::Verb::move:
        cairo_move_to(cairo, to.x, to.y);
        break;
      case Outline::Verb::line:
        cairo_line_to(cairo, to.x, to.y);
        break;
      case Outline::Verb::curve:
        cairo_curve_to(cairo, control1.x, control1.y, control2.x, control2.y, to.x, to.y);
        break;
      case Outline::Verb::close:
        cairo_close_path(cairo);
        break;
    }
  }
}

// An image holds the bytes red, green, blue and alpha; Cairo holds the words 0xAARRGGBB. Neither pads rows.

Surface surfaceOf(const Image& image) {
  Surface surface = makeSurface(CAIRO_FORMAT_ARGB32, {1.0 * image.width(), 1.0 * image.height()});
  if (!surface) return nullptr;
  const std::span<const std::uint8_t> in = image.rgba().bytes();
  unsigned char* out = cairo_image_surface_get_data(surface.get());
  for (std::size_t i = 0; i < in.size(); i += kBytesPerPixel) {
    // Red 0x11, green 0x22, blue 0x33 and alpha 0xFF make 0xFF112233. Alpha is widened to unsigned
    // first, since 0xFF shifted by 24 does not fit in an int.
    const std::uint32_t word = std::uint32_t{in[i + 3]} << 24 | in[i] << 16 | in[i + 1] << 8 | in[i + 2];
    std::memcpy(out + i, &word, sizeof word);
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

std::optional<Image> imageOf(cairo_surface_t* surface, double scale) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const unsigned char* in = cairo_image_surface_get_data(surface);
  Data rgba = Data::make(kBytesPerPixel * width * height, [in](std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); i += kBytesPerPixel) {
      std::uint32_t word = 0;
      std::memcpy(&word, in + i, sizeof word);
      out[i] = static_cast<std::uint8_t>(word >> 16);
      out[i + 1] = static_cast<std::uint8_t>(word >> 8);
      out[i + 2] = static_cast<std::uint8_t>(word);
      out[i + 3] = static_cast<std::uint8_t>(word >> 24);
    }
  });
  return Image::fromRgba(width, height, std::move(rgba), scale);
}

}  // namespace

Surface makeSurface(cairo_format_t format, Size pixels) {
  // A size that is whole but for a rounding error must not grow by a pixel.
  constexpr double kSlack = 1e-4;
  // A width of 100.00001 stays 100, while 100.2 becomes 101.
  const double width = std::ceil(pixels.width - kSlack);
  const double height = std::ceil(pixels.height - kSlack);
  // The negated test also turns away NaN, and past this point both sides are small enough to cast
  // to int.
  if (!(width >= 1 && height >= 1) || std::max(width, height) > kLongestSide ||
      width * height > kMostPixels) {
    return nullptr;
  }
  Surface surface(cairo_image_surface_create(format, static_cast<int>(width), static_cast<int>(height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

void paintSurface(cairo_surface_t* surface, double scale, const Painter::Drawing& drawing) {
  const Cairo cairo(cairo_create(surface));
  Painter::Context context{cairo.get(), app::effectiveInterfaceStyle()};
  Painter painter(context);
  painter.scale(scale);
  if (drawing) drawing(painter);
  // Pending drawing must reach the memory before imageOf or the host of screen::draw reads it.
  cairo_surface_flush(surface);
}

void setColor(const Painter::Context& context, const Color& color, double opacity) {
  const Rgba rgba = color.resolved(context.style);
  cairo_set_source_rgba(context.cairo, rgba.red, rgba.green, rgba.blue, rgba.alpha * opacity);
}

Rect clipExtent(cairo_t* cairo) {
  Point least;
  Point most;
  cairo_clip_extents(cairo, &least.x, &least.y, &most.x, &most.y);
  return {least.x, least.y, most.x - least.x, most.y - least.y};
}

void Painter::translate(double dx, double dy) {
  transform(context_.cairo, {1, 0, 0, 1, dx, dy});
}

void Painter::scale(double factor) {
  transform(context_.cairo, {factor, 0, 0, factor, 0, 0});
}

void Painter::rotate(double angle) {
  // Tiny sines and cosines come back as 0. A quarter turn thus sends (1, 0) to exactly (0, 1), and
  // after a full turn drawText still finds the matrix upright.
  const Point axis = rotated({1, 0}, angle);
  transform(context_.cairo, {axis.x, axis.y, -axis.y, axis.x, 0, 0});
}

// Each clip narrows what the last one left; it widens again when the state is restored.
void Painter::clip(const Outline& outline) {
  setPath(context_.cairo, outline);
  cairo_clip(context_.cairo);
}

void Painter::scoped(const Drawing& drawing) {
  cairo_save(context_.cairo);
  drawing(*this);
  cairo_restore(context_.cairo);
}

void Painter::fill(const Outline& outline, const Color& color) {
  if (!(color.resolved(context_.style).alpha > 0)) return;
  setColor(context_, color);
  setPath(context_.cairo, outline);
  cairo_fill(context_.cairo);
}

void Painter::stroke(const Outline& outline, const Color& color, double width, LineEnds ends) {
  if (!(color.resolved(context_.style).alpha > 0 && width > 0 && width < kLongestSide)) return;
  cairo_t* cairo = context_.cairo;
  const bool round = ends == LineEnds::round;
  setColor(context_, color);
  setPath(cairo, outline);
  cairo_set_line_width(cairo, width);
  cairo_set_line_cap(cairo, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cairo, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cairo);
}

void Painter::fillGradient(const Outline& outline, std::span<const GradientStop> stops, Point from,
                           Point to) {
  if (!std::isfinite(from.x + from.y + to.x + to.y)) return;
  const Pattern gradient(cairo_pattern_create_linear(from.x, from.y, to.x, to.y));
  for (const GradientStop& stop : stops) {
    const Rgba rgba = stop.color.resolved(context_.style);
    cairo_pattern_add_color_stop_rgba(gradient.get(), stop.location, rgba.red, rgba.green, rgba.blue,
                                      rgba.alpha);
  }
  cairo_set_source(context_.cairo, gradient.get());
  setPath(context_.cairo, outline);
  cairo_fill(context_.cairo);
}

void Painter::drawImage(const Image& image, Rect rect) {
  const Surface surface = hasArea(rect) ? surfaceOf(image) : nullptr;
  if (!surface) return;
  cairo_t* cairo = context_.cairo;
  cairo_save(cairo);
  // One unit becomes one image pixel: an image 100 pixels wide is scaled by 0.5 to fill a width of
  // 50. The source comes after this, since Cairo ties a pattern to the matrix in force when it is
  // set.
  transform(cairo, {rect.width / image.width(), 0, 0, rect.height / image.height(), rect.x, rect.y});
  cairo_set_source_surface(cairo, surface.get(), 0, 0);
  // Without padding the edge pixels would be blended with the nothing beyond them.
  cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
  cairo_rectangle(cairo, 0, 0, image.width(), image.height());
  cairo_fill(cairo);
  cairo_restore(cairo);
}

// The glyphs rendered once as coverage without colour, so that drawText can repaint them in any
// colour at the same scale.
struct Painter::TextPixels {
  TextPixels(const Typeset& text, double textScale) : scale(textScale) {
    const Rect ink = text.glyphs.boundingBox();
    // The corner is rounded down to a whole pixel, and the mask gets one pixel more to make up for
    // it. Ink from 2.6 to 7.4 touches pixels 2 to 7; its width of 4.8 plus 1 rounds up to those 6.
    corner = {std::floor(ink.x * scale), std::floor((ink.y - text.baseline) * scale)};
    mask = makeSurface(CAIRO_FORMAT_A8, {ink.width * scale + 1, ink.height * scale + 1});
    if (!mask) return;
    paintSurface(mask.get(), scale, [&](Painter& painter) {
      painter.translate(-corner.x / scale, -corner.y / scale - text.baseline);
      painter.fill(text.glyphs, colors::black);
    });
  }

  double scale;
  Point corner;  ///< Of the mask, in pixels from the start of the baseline.
  Surface mask;
};

// The cache behind `pixels` belongs to the caller, who must clear it when the text changes,
// because only the scale is compared here. A null pointer means no cache.
void Painter::drawText(const Typeset& text, Point origin, const Color& color,
                       std::shared_ptr<TextPixels>* pixels) {
  cairo_t* cairo = context_.cairo;
  // Letters are crisp when their baseline lies between two rows of pixels.
  Point start{origin.x, origin.y + text.baseline};
  cairo_user_to_device(cairo, &start.x, &start.y);
  start = {std::round(start.x), std::round(start.y)};
  if (text.glyphs.empty() || !(std::hypot(start.x, start.y) < 2 * kLongestSide)) return;

  cairo_matrix_t matrix;
  cairo_get_matrix(cairo, &matrix);
  // Translations, uniform scales and rotations keep xx equal to yy and xy opposite to yx, so these
  // two tests rule out any turn or mirroring.
  const bool upright = matrix.xy == 0 && matrix.xx > 0;
  const bool keepsPixels = pixels != nullptr && upright && !context_.silhouette;
  if (keepsPixels && (!*pixels || (*pixels)->scale != matrix.xx)) {
    *pixels = std::make_shared<TextPixels>(text, matrix.xx);
  }
  scoped([&](Painter&) {
    if (keepsPixels && (*pixels)->mask) {
      const TextPixels& kept = **pixels;
      // Position and corner are whole device pixels, so without a matrix the mask is copied pixel
      // for pixel.
      cairo_identity_matrix(cairo);
      setColor(context_, color);
      cairo_mask_surface(cairo, kept.mask.get(), start.x + kept.corner.x, start.y + kept.corner.y);
    } else {
      cairo_device_to_user(cairo, &start.x, &start.y);
      translate(start.x, start.y - text.baseline);
      fill(text.glyphs, color);
    }
  });
}

// The drawing goes into a group that is painted as one: two black squares at 0.5 stay at 0.5 where
// they overlap, instead of reaching 0.75. At 0 or NaN the drawing is not run at all.
void Painter::withAlpha(double alpha, const Drawing& drawing) {
  if (alpha >= 1) return scoped(drawing);
  if (!(alpha > 0)) return;
  cairo_push_group(context_.cairo);
  drawing(*this);
  const Pattern group(cairo_pop_group(context_.cairo));
  cairo_save(context_.cairo);
  cairo_set_source(context_.cairo, group.get());
  cairo_paint_with_alpha(context_.cairo, alpha);
  cairo_restore(context_.cairo);
}

std::optional<Image> drawImage(Size size, double scale, const Painter::Drawing& drawing) {
  const Surface surface = makeSurface(CAIRO_FORMAT_ARGB32, {size.width * scale, size.height * scale});
  if (!surface) return std::nullopt;
  paintSurface(surface.get(), scale, drawing);
  return imageOf(surface.get(), scale);
}

}  // namespace talov7::ui
