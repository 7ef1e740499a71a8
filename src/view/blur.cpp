// Shadows and frosted glass. A blur has no fine detail, so it is made on a bitmap just coarse enough for one
// small fixed kernel to span the radius, and then enlarged. Its cost does not grow with the radius.

#include <array>
#include <cstdint>
#include <vector>

#include "view/cairo_canvas.hpp"
#include "view/rects.hpp"

namespace talov7::ui {
namespace {

constexpr std::array<unsigned, 7> kKernel = {1, 6, 15, 20, 15, 6, 1};
constexpr unsigned kKernelSum = 64;
constexpr std::size_t kKernelReach = kKernel.size() / 2;

/// The kernel's standard deviation in pixels, with what shrinking and enlarging add.
constexpr double kKernelRadius = 1.3;

/// These keep the bitmap's resolution within reason.
constexpr double kLeastRadius = 0.5;
constexpr double kGreatestRadius = 1000;

/// Convolves the bytes that lie `step` apart. It wraps around the rows' ends, inside the bitmap's margin.
void convolve(std::span<std::uint8_t> bytes, std::size_t step) {
  const std::size_t reach = kKernelReach * step;
  const std::vector<std::uint8_t> in(bytes.begin(), bytes.end());
  for (std::size_t i = 0; i + 2 * reach < in.size(); ++i) {
    unsigned sum = kKernelSum / 2;
    for (std::size_t tap = 0; tap < kKernel.size(); ++tap) sum += kKernel[tap] * in[i + tap * step];
    bytes[i + reach] = static_cast<std::uint8_t>(sum / kKernelSum);
  }
}

/// The coarse bitmap for blurring one area.
class BlurBuffer {
 public:
  /// What lies this many points outside an area still bleeds into it.
  static double reach(double radius) { return (kKernelReach + 1) / resolution(radius); }

  BlurBuffer(Rect area, double radius)
      : resolution_(resolution(radius)),
        area_(area.inset(-reach(radius), -reach(radius))),
        surface_(hasArea(area) ? makeSurface(CAIRO_FORMAT_ARGB32,
                                             {area_.width * resolution_, area_.height * resolution_})
                               : nullptr) {}

  explicit operator bool() const { return surface_ != nullptr; }

  /// For drawing what is to be blurred, in the area's coordinates.
  Cairo open() const {
    Cairo cairo(cairo_create(surface_.get()));
    const cairo_matrix_t matrix = toPixels();
    cairo_set_matrix(cairo.get(), &matrix);
    return cairo;
  }

  /// The blurred picture, in the area's coordinates.
  Pattern blurred() const {
    cairo_surface_t* surface = surface_.get();
    cairo_surface_flush(surface);
    const std::size_t stride = cairo_image_surface_get_stride(surface);
    const std::span bytes(cairo_image_surface_get_data(surface),
                          stride * cairo_image_surface_get_height(surface));
    convolve(bytes, sizeof(std::uint32_t));
    convolve(bytes, stride);
    cairo_surface_mark_dirty(surface);

    Pattern pattern(cairo_pattern_create_for_surface(surface));
    const cairo_matrix_t matrix = toPixels();
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
    return pattern;
  }

 private:
  /// In pixels per point.
  static double resolution(double radius) {
    return kKernelRadius / std::clamp(radius, kLeastRadius, kGreatestRadius);
  }

  cairo_matrix_t toPixels() const {
    return {resolution_, 0, 0, resolution_, -area_.x * resolution_, -area_.y * resolution_};
  }

  double resolution_;
  Rect area_;
  Surface surface_;
};

}  // namespace

void Painter::drawShadow(const Shadow& shadow, Rect extent, const Drawing& drawing) {
  if (context_.silhouette || !(shadow.opacity > 0) || !hasArea(extent)) return;
  scoped([&](Painter&) {
    translate(shadow.offset.x, shadow.offset.y);
    const double reach = BlurBuffer::reach(shadow.radius);
    const Rect area = intersection(extent.inset(-reach, -reach), clipExtent(context_.cairo));
    const BlurBuffer buffer(area, shadow.radius);
    if (!buffer) return;
    const Cairo cairo = buffer.open();
    Context context{cairo.get(), context_.style, true};
    Painter silhouette(context);
    drawing(silhouette);
    // Coloured while it is small: Cairo enlarges a picture many times faster than a mask.
    setColor(context, shadow.color, shadow.opacity);
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_IN);
    cairo_paint(cairo.get());
    cairo_set_source(context_.cairo, buffer.blurred().get());
    cairo_paint(context_.cairo);
  });
}

void Painter::blur(const Outline& outline, double radius) {
  if (context_.silhouette) return;
  scoped([&](Painter&) {
    clip(outline);
    const BlurBuffer buffer(clipExtent(context_.cairo), radius);
    if (!buffer) return;
    const Pattern backdrop(cairo_pattern_create_for_surface(cairo_get_group_target(context_.cairo)));
    cairo_matrix_t toDevice;
    cairo_get_matrix(context_.cairo, &toDevice);
    cairo_pattern_set_matrix(backdrop.get(), &toDevice);
    cairo_pattern_set_extend(backdrop.get(), CAIRO_EXTEND_PAD);
    const Cairo cairo = buffer.open();
    cairo_set_source(cairo.get(), backdrop.get());
    cairo_paint(cairo.get());
    cairo_set_source(context_.cairo, buffer.blurred().get());
    cairo_set_operator(context_.cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(context_.cairo);
  });
}

}  // namespace talov7::ui
