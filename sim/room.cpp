// The default scene, painted from simple shapes. Coordinates are pixels and values are °C.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "area.hpp"
#include "talov7/sim/scene.hpp"

namespace talov7::sim {
namespace {

// roomTargets() reports this and the next three temperatures as the true ones, so shading, glows
// and the hand must stay clear of the target areas.
constexpr float kPaneCelsius = 5;
constexpr float kPictureCelsius = 20;
constexpr float kMugCelsius = 60;
constexpr float kKettleCelsius = 90;
// A row of the picture, not a temperature.
constexpr float kTableTop = 150;

/// A shape gives the distance of a point from its outline, negative inside.
struct Shape {
  // paint() visits only these pixels, so bounds that are too tight would cut the shape off.
  Area bounds;
  std::function<float(float x, float y)> distance;
};

float length(float x, float y) {
  return std::sqrt(x * x + y * y);
}

// The casts drop fractions, and the margin of 2 makes up for that and leaves room for soft edges.
// From 9.1 to 14.9 gives pixels 9 to 14, widened to 7 to 16.
Area boundsOf(float left, float top, float right, float bottom) {
  return clipped({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left) + 1,
                  static_cast<int>(bottom - top) + 1},
                 2);
}

Shape box(float left, float top, float right, float bottom, float corner = 0) {
  return {boundsOf(left, top, right, bottom), [=](float x, float y) {
            // Measures from a box shrunk by the corner radius and takes the radius off again at
            // the end, which rounds the corners. The first term counts outside the shrunk box, the
            // second inside. In the middle of the mug, 28 wide with corner 5, dx is -9 and dy -13,
            // so the result is -9 - 5 = -14.
            const float dx = std::max(left - x, x - right) + corner;
            const float dy = std::max(top - y, y - bottom) + corner;
            return length(std::max(dx, 0.0F), std::max(dy, 0.0F)) + std::min(std::max(dx, dy), 0.0F) - corner;
          }};
}

struct Joint {
  float x;
  float y;
  float radius;
};

/// A tapering stroke with round ends.
Shape limb(Joint a, Joint b) {
  const float reach = std::max(a.radius, b.radius);
  const Area bounds = boundsOf(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach,
                               std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach);
  return {bounds, [=](float x, float y) {
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            // The place of the nearest point along the stroke, 0 at a and 1 at b. Clamping it is
            // what makes the ends round. The joints must differ in position, or this divides by
            // zero.
            const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0F, 1.0F);
            return length(x - a.x - t * dx, y - a.y - t * dy) - std::lerp(a.radius, b.radius, t);
          }};
}

// Makes a band centred on the shape's outline, half the thickness to either side. The lambda holds
// a copy of the shape, so the argument may be a temporary.
Shape outline(const Shape& shape, float thickness) {
  return {clipped(shape.bounds, static_cast<int>(thickness)),
          [=](float x, float y) { return std::abs(shape.distance(x, y)) - thickness / 2; }};
}

/// The share of a pixel that a shape covers at this distance from its outline.
float coverage(float distance) {
  // A point on the outline is half covered, and half a pixel further in or out decides it fully.
  // This is what smooths the edges.
  return std::clamp(0.5F - distance, 0.0F, 1.0F);
}

/// 1 at the outline, and 0 from `width` inside it: a round body looks cooler where it curves away.
float rim(float distance, float width) {
  // With a width of 4, a point 2 inside gives 0.5 squared, 0.25. Outside the shape the value stays
  // at 1.
  const float nearness = std::clamp(1 + distance / width, 0.0F, 1.0F);
  return nearness * nearness;
}

/// `shade` gives the temperature by position and distance from the outline.
template <typename Shade>
void paint(Scene& scene, const Shape& shape, Shade shade) {
  forEachPixel(shape.bounds, [&](int x, int y) {
    const float distance = shape.distance(x, y);
    float& celsius = scene.row(y)[x].celsius;
    // Blends with what is already there, so later shapes cover earlier ones and the order of
    // painting matters.
    if (coverage(distance) > 0) celsius = std::lerp(celsius, shade(x, y, distance), coverage(distance));
  });
}

auto flat(float celsius) {
  return [=](float, float, float) { return celsius; };
}

auto rounded(float celsius, float edgeCelsius, float width) {
  return [=](float, float, float distance) { return std::lerp(celsius, edgeCelsius, rim(distance, width)); };
}

/// Warms or cools what is there already, most at the centre.
void glow(Scene& scene, float centerX, float centerY, float radiusX, float radiusY, float kelvin) {
  const Area bounds = boundsOf(centerX - radiusX, centerY - radiusY, centerX + radiusX, centerY + radiusY);
  forEachPixel(bounds, [&](int x, int y) {
    const float u = (x - centerX) / radiusX;
    const float v = (y - centerY) / radiusY;
    // Reaches zero smoothly at the rim of the ellipse; halfway out, 0.75 cubed leaves 42 % of the
    // change.
    const float fade = std::max(1 - u * u - v * v, 0.0F);
    scene.row(y)[x].celsius += kelvin * fade * fade * fade;
  });
}

// Sets every pixel outright, so it has to run before the other painters.
void paintWall(Scene& scene) {
  // Warm air gathers under the ceiling.
  forEachPixel(kWholeImage, [&](int x, int y) { scene.row(y)[x].celsius = 23 - 0.018F * y; });
  // These glows surround the places of the window, the radiator and the kettle, which are painted
  // over them later, so that only the wall around shows the change.
  glow(scene, 50, 45, 85, 80, -3.5F);
  glow(scene, 36, 120, 58, 48, 7);
  glow(scene, 218, 108, 62, 72, 6);
  paint(scene, box(130, 16, 176, 50, 1), flat(24));
  // Lies 3 pixels inside the box before it, which leaves that one visible as a frame.
  paint(scene, box(133, 19, 173, 47), flat(kPictureCelsius));
}

void paintWindow(Scene& scene) {
  paint(scene, box(12, 10, 88, 84, 1), rounded(13, 16, 4));
  for (const float left : {17.0F, 52.0F}) {
    paint(scene, box(left, 15, left + 31, 39), rounded(kPaneCelsius + 1, 10, 5));
    // The pane has its plain temperature from 5 pixels inside its edge, and the window target lies
    // well within that.
    paint(scene, box(left, 43, left + 31, 79), rounded(kPaneCelsius, 9, 5));
  }
  paint(scene, box(8, 84, 92, 89, 1.5F), rounded(23, 20, 2));
}

void paintRadiator(Scene& scene) {
  // The pipes start left of the picture so that their round ends do not show.
  paint(scene, limb({-4, 107, 1.8F}, {60, 107, 1.8F}), rounded(48, 40, 2));
  paint(scene, limb({-4, 135, 1.8F}, {60, 135, 1.8F}), rounded(34, 30, 2));
  for (int rib = 0; rib < 7; ++rib) {
    const float x = 12 + 8.0F * rib;
    // The water comes in at the top left and cools on its way.
    paint(scene, limb({x, 103, 2.9F}, {x, 139, 2.9F}), [](float column, float row, float distance) {
      return 48 - 0.04F * column - 0.3F * (row - 103) - 4 * rim(distance, 3);
    });
  }
}

void paintTable(Scene& scene) {
  // The box reaches 4 pixels beyond the picture, which keeps its soft edge out of sight at the
  // sides and the bottom.
  paint(scene, box(-4, kTableTop, kImageWidth + 4, kImageHeight + 4), [](float x, float y, float) {
    // The inner sine bends the stripes of the outer one, so that they look like wood and not like
    // ruled lines.
    const float grain = std::sin(0.9F * y + 2 * std::sin(0.021F * x + 0.3F * y));
    return 18.5F + 0.04F * (y - kTableTop) + 0.15F * grain;
  });
  // Heat that the kettle and the mug give to the table. It has to come after the table, which
  // would cover it, and before the two objects, which it would warm.
  glow(scene, 218, 166, 52, 20, 16);
  glow(scene, 156, 174, 30, 12, 12);
  // The mug stood here a minute ago.
  paint(scene,
        {boundsOf(10, 164, 54, 186),
         [](float x, float y) { return 5 * length((x - 32) / 15, (y - 175) / 5) - 5; }},
        rounded(20.5F, 24, 4));
}

void paintSteam(Scene& scene, float x, float y, float kelvin) {
  // The puffs are 2.5 pixels apart but reach 7 up and down, so they merge into one plume. Going
  // up, each is wider, sways further and is weaker, down to a sixteenth of the strength in the
  // last.
  for (int puff = 0; puff < 16; ++puff) {
    const float height = 2.5F * puff;
    const float sway = (1 + 0.12F * height) * std::sin(0.2F * height);
    glow(scene, x + sway, y - height, 4 + 0.12F * height, 7, kelvin * (1 - puff / 16.0F));
  }
}

void paintMug(Scene& scene) {
  paintSteam(scene, 151, 134, 3);
  paintSteam(scene, 161, 135, 2.4F);
  // The body is painted next and hides the left side of this ring, leaving a handle.
  paint(scene, outline(box(164, 147, 178, 165, 7), 4),
        [](float x, float, float) { return 48 - 1.4F * (x - 169); });
  // Above row 148 it cools by 1.6 per pixel, so row 143 is 8 degrees cooler. The mug target starts
  // at row 153, below that and clear of the rim.
  paint(scene, box(142, 138, 170, 174, 5), [](float, float y, float distance) {
    // The tea does not reach the brim.
    return kMugCelsius - 1.6F * std::max(148 - y, 0.0F) - 12 * rim(distance, 5);
  });
  paint(scene, limb({145, 139, 2.8F}, {167, 139, 2.8F}), rounded(62, 42, 2.8F));
}

void paintKettle(Scene& scene) {
  paintSteam(scene, 182, 108, 4.5F);
  paint(scene, outline(box(202, 88, 238, 136, 17), 4),
        [](float, float y, float) { return 31 + 0.9F * (y - 86); });
  paint(scene, limb({199, 142, 7}, {184, 115, 2.6F}), rounded(82, 62, 4));
  paint(scene, limb({219, 106, 3}, {221, 106, 3}), rounded(48, 40, 3));
  paint(scene, box(206, 109, 234, 121, 6), rounded(76, 60, 4));
  const Shape dome = box(192, 114, 248, 200, 25);
  // The maximum cuts the dome off flat at row 161, and the cut gets a cool rim as well. That rim
  // is 12 wide and so ends at row 149, the last one of the kettle target.
  paint(scene, {dome.bounds, [&](float x, float y) { return std::max(dome.distance(x, y), y - 161); }},
        rounded(kKettleCelsius, 66, 12));
  paint(scene, box(190, 161, 250, 167, 2.5F), rounded(44, 36, 3));
}

/// A hand as a cut-out that is laid over the room.
class Hand {
 public:
  // Does the costly work once: it paints the room and works out the upright hand, so that a frame
  // only has to shift and blend.
  Hand() : background_(room()), cutOut_(kSweep.width * kSweep.height) {
    const Shape limbs[] = {
        limb({103, 200, 11}, {103, 160, 8.5F}),  limb({103, 149, 12}, {103, 135, 14}),
        limb({96, 150, 7}, {84, 139, 4.2F}),     limb({84, 139, 4.2F}, {78, 128, 3.2F}),
        limb({94, 127, 4.1F}, {88, 98, 3}),      limb({102, 124, 4.1F}, {101, 92, 3.1F}),
        limb({109, 126, 3.9F}, {113, 97, 2.9F}), limb({114, 133, 3.7F}, {123, 110, 2.6F}),
    };
    forEachPixel(kSweep, [&](int x, int y) {
      // A soft minimum, which webs the limbs together.
      float sum = 0;
      // Far from the other limbs this is nearly the distance to the nearest one. Where two are
      // both 1 away, it gives 1 - ln 2, about 0.31, which fills the gap between them.
      for (const Shape& shape : limbs) sum += std::exp(-shape.distance(x, y));
      const float distance = -std::log(sum);
      const float palm = std::max(1 - length(x - 103.0F, y - 140.0F) / 16, 0.0F);
      const float skin = 33.5F + 1.5F * palm - 0.09F * std::max(128 - y, 0) - 2 * rim(distance, 5);
      const float sleeve = 27 + 0.5F * std::sin(0.5F * y + 0.25F * x) - 2 * rim(distance - 2, 6);
      // From the cuff down the sleeve replaces the skin, and taking 2 from the distance makes it 2
      // pixels wider than the arm.
      at(x, y) = y < kCuff ? Patch{coverage(distance), skin} : Patch{coverage(distance - 2), sleeve};
    });
  }

  /// The arm leans about an elbow below the picture.
  void wave(double seconds, Scene& scene) const {
    const auto lean = static_cast<float>(kLean * std::sin(2 * std::numbers::pi * seconds / kPeriodSeconds));
    for (int y = kSweep.y; y < kSweep.y + kSweep.height; ++y) {
      // Rows shift in proportion to their height above the elbow: at full lean row 86 moves by
      // 12.9 pixels and row 170 by 4.5.
      const float shift = lean * (kElbow - y);
      // Rounding down, also below zero, keeps the fraction between 0 and 1: -2.3 becomes -3 and
      // 0.7.
      const int whole = static_cast<int>(std::floor(shift));
      const float fraction = shift - whole;
      const Surface* behind = background_.row(y).data();
      Surface* shown = scene.row(y).data();
      const Patch* patches = &cutOut_[(y - kSweep.y) * kSweep.width];
      for (int x = kSweep.x; x < kSweep.x + kSweep.width; ++x) {
        // Stops one short of the last column because the next patch is read too.
        const int source = std::clamp(x - kSweep.x + whole, 0, kSweep.width - 2);
        const auto warming = [&](Patch patch) {
          // Blending the warming and not the temperature means that a patch without coverage adds
          // nothing, whatever temperature it holds.
          return patch.coverage * (patch.celsius - behind[x].celsius);
        };
        // Starts from the stored room each time, so the previous pose vanishes. Pixels outside the
        // sweep keep what the scene held.
        shown[x].celsius = behind[x].celsius + (1 - fraction) * warming(patches[source]) +
                           fraction * warming(patches[source + 1]);
      }
    }
  }

 private:
  struct Patch {
    float coverage = 0;
    float celsius = 0;
  };

  // Covers columns 64 to 139, between the window target and the picture target, so the hand never
  // passes over a target.
  static constexpr Area kSweep{64, 86, 76, kImageHeight - 86};
  static constexpr int kCuff = 170;
  static constexpr int kElbow = 215;
  static constexpr double kLean = 0.1;
  static constexpr double kPeriodSeconds = 3;

  Patch& at(int x, int y) { return cutOut_[(y - kSweep.y) * kSweep.width + x - kSweep.x]; }

  Scene background_;
  std::vector<Patch> cutOut_;
};

}  // namespace

Scene room() {
  Scene scene;
  // Goes from back to front: the wall first, and the table before the things that stand on it.
  for (const auto painter : {paintWall, paintWindow, paintRadiator, paintTable, paintKettle, paintMug}) {
    painter(scene);
  }
  return scene;
}

// The hand is built once per call, and copies of the returned function share it. That works
// because wave() changes only the scene it is given.
Animation wavingHand() {
  return
      [hand = std::make_shared<const Hand>()](double seconds, Scene& scene) { hand->wave(seconds, scene); };
}

std::vector<Target> roomTargets() {
  return {{"window", {26, 52, 14, 18}, kPaneCelsius},
          {"picture", {141, 26, 24, 14}, kPictureCelsius},
          {"mug", {151, 153, 11, 12}, kMugCelsius},
          {"kettle", {211, 132, 18, 14}, kKettleCelsius}};
}

}  // namespace talov7::sim
