#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#pragma GCC visibility push(default)
namespace talov7::sim {

/// The size of the picture, in pixels.
inline constexpr int kImageWidth = 256;
inline constexpr int kImageHeight = 192;

/// A position in the picture, from its top-left corner.
struct Pixel {
  int x = 0;
  int y = 0;

  bool operator==(const Pixel&) const = default;
};

/// A rectangle of whole pixels.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr Pixel center() const { return {x + width / 2, y + height / 2}; }
};

/// What one pixel looks at. It emits by its emissivity and mirrors the surroundings for the rest.
struct Surface {
  float celsius = 25;
  float emissivity = 1;
};

/// Hot enough to overload the sensor, as is anything above about 1200 °C.
inline constexpr Surface kSun{5500};

/// What stands in front of the lens. The lens blurs each edge by one pixel to either side.
class Scene {
 public:
  /// One surface that fills the view.
  explicit Scene(Surface background = {});

  /// Both ignore what lies outside the picture.
  Scene& fill(Area area, Surface surface);
  Scene& fillDisc(Pixel center, double radius, Surface surface);

  /// The surfaces of a row, 0 to `kImageHeight` − 1.
  std::span<Surface> row(int y);
  std::span<const Surface> row(int y) const;

  /// The temperature of the surroundings that the surfaces mirror; 25 °C at first.
  float ambientCelsius() const { return ambientCelsius_; }
  Scene& setAmbientCelsius(float celsius);

 private:
  std::vector<Surface> surfaces_;
  float ambientCelsius_ = 25;
};

/// Changes the scene before each frame, on the thread that takes it. `seconds` is 0 for the first frame
/// and grows by the frame period, so a run repeats exactly however fast it goes.
using Animation = std::function<void(double seconds, Scene& scene)>;

/// A flat black surface whose temperature is known.
struct Target {
  std::string name;
  Area area;  ///< Well inside the surface, clear of its blurred edges.
  float celsius = 0;
};

/// The default scene: a cold window above a radiator, and a table with a kettle and a mug.
Scene room();

/// A hand that waves in front of the `room` and never covers a target. It makes the default scene move.
Animation wavingHand();

/// The targets of the `room`, from the coldest to the hottest.
std::vector<Target> roomTargets();

}  // namespace talov7::sim
#pragma GCC visibility pop
