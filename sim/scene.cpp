/*
 * Holds and paints the simulated picture as one row-major array of surfaces, with painting calls
 * that return the scene for chaining.
 */
#include "talov7/sim/scene.hpp"

#include <cmath>

#include "area.hpp"

namespace talov7::sim {

Scene::Scene(Surface background) : surfaces_(kImageWidth * kImageHeight, background) {}

Scene& Scene::fill(Area area, Surface surface) {
  forEachPixel(clipped(area), [&](int x, int y) { row(y)[x] = surface; });
  return *this;
}

Scene& Scene::fillDisc(Pixel center, double radius, Surface surface) {
  // Testing the whole picture lets the centre lie outside it; a radius of 0 paints at most the
  // centre pixel.
  forEachPixel(kWholeImage, [&](int x, int y) {
    const double dx = static_cast<double>(x) - center.x;
    const double dy = static_cast<double>(y) - center.y;
    if (std::sqrt(dx * dx + dy * dy) <= radius) row(y)[x] = surface;
  });
  return *this;
}

// The caller must keep y within the picture.
std::span<Surface> Scene::row(int y) {
  return std::span(surfaces_).subspan(y * kImageWidth, kImageWidth);
}

std::span<const Surface> Scene::row(int y) const {
  return std::span(surfaces_).subspan(y * kImageWidth, kImageWidth);
}

Scene& Scene::setAmbientCelsius(float celsius) {
  ambientCelsius_ = celsius;
  return *this;
}

}  // namespace talov7::sim
