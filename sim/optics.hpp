#pragma once

#include <span>
#include <vector>

#include "talov7/sim/scene.hpp"

namespace talov7::sim {

/// Turns a scene into the radiance that reaches the pixels. It remembers the last scene and works only on
/// what has changed, which is what keeps frames cheap.
class Optics {
 public:
  Optics();

  /// Returns the area in which the radiance is new.
  Area look(const Scene& scene);

  /// By pixel of the picture, in W/(m²·sr).
  std::span<const float> radiance() const { return focused_; }

  /// The pixels of the picture that get more than the sensor can bear.
  std::span<const Pixel> overloaded() const { return overloaded_; }

 private:
  Area changesIn(const Scene& scene) const;
  void radiate(const Scene& scene, Area area);
  void focus(Area area);
  void addHalo();

  bool hasLooked_ = false;
  Scene seen_;
  std::vector<float> emitted_;
  std::vector<float> focused_;
  std::vector<Pixel> overloaded_;
};

}  // namespace talov7::sim
