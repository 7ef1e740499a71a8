#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "talov7/view/view.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// The root of a view tree. It always has the size of `device::screen()`, and is on the screen from `show`
/// until it is hidden or destroyed; the screen does not own it.
class Window : public View {
 public:
  Window();
  ~Window() override;

  /// Puts the window in front of all others, where it is the first to be offered touches.
  void show();

  void setHidden(bool hidden) override;

 protected:
  bool isOnScreen() const override { return !hidden(); }
};

/// The host's end of the toolkit: pointer events go in and pixels come out, with no window system involved.
/// The host gives size and scale to `device::setScreen`, and the look follows
/// `app::effectiveInterfaceStyle`. Positions are points from the top-left corner. Main thread.
namespace screen {

/// The one pointer: a finger, or a mouse with its button. Moves without a press are ignored, and a second
/// press cancels the first.
void pointerDown(Point position);
void pointerMove(Point position);
void pointerUp(Point position);
void pointerCancel();

/// A turn of the wheel; a positive `delta.y` scrolls that many points towards the end of a list.
void wheel(Point position, Point delta);

/// How far the device leans to the right and towards the bottom, each from -1 to 1.
Point tilt();
void setTilt(Point tilt);

/// The view that a press at the position would hit, or null.
View* viewAt(Point position);

/// Whether the screen looks different from when it was last drawn. While an animation runs, a main-loop timer
/// makes this true 60 times a second.
bool needsRedraw();

/// Called when a view, an animation or the look makes `needsRedraw` true. It should only wake the host's
/// loop: views may be in the middle of a change.
void setRedrawHandler(Task handler);

/// Draws all windows over black, at the screen's scale, into rows of `stride` pixels of the form 0xAARRGGBB.
/// False when the pixels do not hold `height` such rows.
bool draw(std::span<std::uint32_t> pixels, int width, int height, int stride);

/// The same picture as an image, leaving `needsRedraw` as it is; nothing when the screen has no size.
std::optional<Image> capture();

}  // namespace screen

}  // namespace talov7::ui
#pragma GCC visibility pop
