#pragma once

// Working the screen as a user would, and looking at it. Points are given in a view's own coordinates;
// the events go to whatever is on the screen there.

#include <gmock/gmock.h>

#include <cstdlib>
#include <ostream>

#include "talov7/platform/app.hpp"
#include "talov7/view/label.hpp"
#include "talov7/view/screen.hpp"

namespace talov7 {

inline void PrintTo(Point point, std::ostream* out) {
  *out << "(" << point.x << ", " << point.y << ")";
}

inline void PrintTo(Size size, std::ostream* out) {
  *out << size.width << " x " << size.height;
}

inline void PrintTo(Rect rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ")";
}

inline void PrintTo(Image::Pixel pixel, std::ostream* out) {
  *out << "rgba(" << +pixel.red << ", " << +pixel.green << ", " << +pixel.blue << ", " << +pixel.alpha << ")";
}

namespace test {

/// Sets up the screen and shows a window on it, white in the light look and black in the dark.
inline std::shared_ptr<ui::Window> showWindow(Size size = {390, 844}, double scale = 1) {
  device::setScreen({size, scale});
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::colors::background);
  window->show();
  return window;
}

/// Makes a view and adds it to the parent.
template <typename T = ui::View>
std::shared_ptr<T> addView(ui::View& parent, Rect frame) {
  auto view = std::make_shared<T>();
  view->setFrame(frame);
  parent.addSubview(view);
  return view;
}

inline void press(const ui::View& view, Point point) {
  ui::screen::pointerDown(view.convertTo(point, nullptr));
}

inline void moveTo(const ui::View& view, Point point) {
  ui::screen::pointerMove(view.convertTo(point, nullptr));
}

inline void release(const ui::View& view, Point point) {
  ui::screen::pointerUp(view.convertTo(point, nullptr));
}

inline void tap(const ui::View& view, Point point) {
  const Point position = view.convertTo(point, nullptr);
  ui::screen::pointerDown(position);
  ui::screen::pointerUp(position);
}

/// Taps the middle of the view.
inline void tap(ui::View& view) {
  ui::screen::viewAt({});  // Settles the layout.
  tap(view, view.bounds().center());
}

/// Presses, moves in equal steps and lifts. Both ends are taken from where the view is at the start.
inline void drag(const ui::View& view, Point from, Point to, int steps = 4) {
  from = view.convertTo(from, nullptr);
  to = view.convertTo(to, nullptr);
  ui::screen::pointerDown(from);
  for (int step = 1; step < steps; ++step) {
    ui::screen::pointerMove(
        {from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps});
  }
  ui::screen::pointerUp(to);
}

/// The pixel that the screen shows at the point now.
inline Image::Pixel pixelAt(const ui::View& view, Point point) {
  const Image picture = ui::screen::capture().value();
  const Point position = view.convertTo(point, nullptr);
  return picture.pixel(static_cast<int>(position.x * picture.scale()),
                       static_cast<int>(position.y * picture.scale()));
}

/// Matches a pixel that is the colour, as of the current look, to within `tolerance` of 255.
inline testing::Matcher<Image::Pixel> IsColor(const ui::Color& color, double tolerance = 2) {
  const ui::Rgba rgba = color.resolved(app::effectiveInterfaceStyle());
  const auto near = [&](const char* name, std::uint8_t Image::Pixel::*channel, double value) {
    const auto level = [channel](Image::Pixel pixel) { return 1.0 * (pixel.*channel); };
    return testing::ResultOf(name, level, testing::DoubleNear(255 * value * rgba.alpha, tolerance));
  };
  return testing::AllOf(near("red", &Image::Pixel::red, rgba.red),
                        near("green", &Image::Pixel::green, rgba.green),
                        near("blue", &Image::Pixel::blue, rgba.blue), near("alpha", &Image::Pixel::alpha, 1));
}

/// The views of that class in the tree, its root included, from back to front; hidden branches are left out.
template <typename T>
std::vector<std::shared_ptr<T>> shownViews(ui::View& root) {
  std::vector<std::shared_ptr<T>> found;
  if (root.hidden()) return found;
  root.layoutIfNeeded();
  if (auto* match = dynamic_cast<T*>(&root)) found.push_back(ui::share(match));
  for (const auto& view : root.subviews()) {
    for (auto& below : shownViews<T>(*view)) found.push_back(std::move(below));
  }
  return found;
}

/// The first label in the tree that shows this text, or null.
inline std::shared_ptr<ui::Label> findLabel(ui::View& root, std::string_view text) {
  for (const auto& label : shownViews<ui::Label>(root)) {
    if (label->text() == text) return label;
  }
  return nullptr;
}

/// Writes the screen to <name>.png, for people to look at, if TALOV7_TEST_PICTURES names a folder.
inline void savePicture(const std::string& name) {
  const char* folder = std::getenv("TALOV7_TEST_PICTURES");
  if (folder == nullptr) return;
  EXPECT_TRUE(files::replace(Path(folder) / (name + ".png"), ui::screen::capture()->encodePng()->bytes()));
}

}  // namespace test
}  // namespace talov7
