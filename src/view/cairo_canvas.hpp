#pragma once

#include <cairo.h>

#include <memory>

#include "talov7/view/painter.hpp"

namespace talov7::ui {

/// Owns an object of a C library that `Release` lets go of.
template <auto Release>
struct Releaser {
  template <typename T>
  void operator()(T* object) const {
    Release(object);
  }
};
template <typename T, auto Release>
using Owned = std::unique_ptr<T, Releaser<Release>>;

using Cairo = Owned<cairo_t, cairo_destroy>;
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Pattern = Owned<cairo_pattern_t, cairo_pattern_destroy>;

struct Painter::Context {
  cairo_t* cairo;
  InterfaceStyle style;
  bool silhouette = false;  ///< Only coverage is being drawn, for a shadow.
};

/// A cleared bitmap of at least that many pixels; null when the size is none or beyond reason.
Surface makeSurface(cairo_format_t format, Size pixels);

/// Runs the drawing on the surface, in the current look, at `scale` pixels per point.
void paintSurface(cairo_surface_t* surface, double scale, const Painter::Drawing& drawing);

void setColor(const Painter::Context& context, const Color& color, double opacity = 1);

/// What can still be drawn on, in the current coordinates.
Rect clipExtent(cairo_t* cairo);

}  // namespace talov7::ui
