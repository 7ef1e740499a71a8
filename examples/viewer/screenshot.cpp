/*
 * Stages the viewer without a user and writes the screen as a PNG. takeScreenshot() waits for the
 * first picture, draws the strokes through pointer events and then captures. The order matters,
 * because the first frame sizes the overlay and clears its items.
 */
#include <stdexcept>

#include <talov7/platform/main_loop.hpp>
#include <talov7/sim/scene.hpp>

#include "hosts.hpp"
#include "viewer.hpp"

namespace viewer {
namespace {

/// From and to, in pixels of the simulated room.
struct Stroke {
  TQCanvasShapeType tool;
  Point from;
  Point to;
};

// The dot starts and ends on the same pixel, which makes its drag a click.
constexpr Stroke kStrokes[] = {
    {TQCanvasShapeType::dot, {33, 61}, {33, 61}},         // The window.
    {TQCanvasShapeType::line, {6, 126}, {68, 114}},       // The radiator.
    {TQCanvasShapeType::circle, {146, 151}, {166, 171}},  // The mug.
    {TQCanvasShapeType::rect, {203, 126}, {237, 154}},    // The kettle.
};

void drag(const ui::View& view, Point from, Point to) {
  ui::screen::pointerDown(view.convertTo(from, nullptr));
  ui::screen::pointerMove(view.convertTo(to, nullptr));
  ui::screen::pointerUp(view.convertTo(to, nullptr));
}

void draw(Viewer& viewer, const Stroke& stroke) {
  const ui::View& button = viewer.toolBar().button(stroke.tool);
  // A drag that stays on the button's centre is a click, and picks the tool before the stroke
  // begins.
  drag(button, button.bounds().center(), button.bounds().center());
  const ui::View& overlay = *viewer.picture().canvas().canvasView();
  // One factor serves both axes, as the picture keeps its proportions. At a zoom of 2 the mug's
  // corner (146, 151) lands at (292, 302).
  const double zoom = overlay.bounds().width / sim::kImageWidth;
  drag(overlay, {zoom * stroke.from.x, zoom * stroke.from.y}, {zoom * stroke.to.x, zoom * stroke.to.y});
}

}  // namespace

void takeScreenshot(const Path& file) {
  device::setScreen({Viewer::kSize});
  const auto viewer = std::make_shared<Viewer>();
  viewer->show();
  // Running the main loop between the checks is what lets the camera's queued callbacks deliver a
  // frame.
  for (const auto deadline = Clock::now() + 30s; !viewer->picture().shownFrame(); MainLoop::runFor(100ms)) {
    if (Clock::now() > deadline) throw std::runtime_error("the camera shows no picture");
  }

  for (const Stroke& stroke : kStrokes) draw(*viewer, stroke);
  if (viewer->picture().canvas().items().size() != std::size(kStrokes)) {
    throw std::runtime_error("the overlay did not take every item");
  }
  MainLoop::runFor(1s);

  const std::optional<Image> screen = ui::screen::capture();
  const std::optional<Data> png = screen ? screen->encodePng() : std::nullopt;
  if (!png || !files::replace(file, png->bytes())) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace viewer
