/*
 * Keeps the stack of windows, the current press and the redraw state in one shared Display. Input
 * is tested against the windows from front to back, and pictures are painted from back to front,
 * both after settledWindows has brought the layout up to date. A change calls requestRedraw, which
 * wakes the host through its handler once and then stays quiet until draw has taken the change in.
 */
#include "talov7/view/screen.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/immortal.hpp"
#include "talov7/platform/main_loop.hpp"
#include "talov7/platform/notifications.hpp"
#include "view/cairo_canvas.hpp"
#include "view/press.hpp"
#include "view/redraw.hpp"

namespace talov7::ui {
namespace {

constexpr Duration kFrameInterval = Duration(std::chrono::seconds(1)) / 60;

struct Display {
  // The pointers do not own: a window enters in its constructor and leaves in its destructor.
  std::vector<Window*> windows;  ///< From back to front.
  std::shared_ptr<Press> press;
  Task redrawHandler;
  device::Screen drawnFor;
  Point tilt;
  // True from the start, so the first picture counts as due without a call to the handler.
  bool changed = true;
  // True only while draw paints, so a capture of something that moves schedules no frames.
  bool drawing = false;
  bool frameScheduled = false;

  // The look may be set from any thread.
  notifications::Subscription look =
      notifications::observe(device::kInterfaceStyleNotification, [](const std::any&) {
        if (MainLoop::isMainThread()) return requestRedraw();
        Queue::main().async(requestRedraw);
      });
};

Display& display() {
  static Immortal<Display> instance;
  return *instance;
}

Rect screenRect() {
  const Size size = device::screen().size;
  return {0, 0, size.width, size.height};
}

/// The windows that show, from back to front, fitted to the screen and laid out.
std::vector<std::shared_ptr<Window>> settledWindows() {
  // All windows are collected, and kept alive, before the first layout, because layout may run
  // code that changes the list being walked.
  std::vector<std::shared_ptr<Window>> windows;
  for (Window* window : display().windows) {
    if (auto shared = share(window); shared && !window->hidden()) windows.push_back(std::move(shared));
  }
  for (const auto& window : windows) {
    window->setFrame(screenRect());
    window->layoutIfNeeded();
  }
  return windows;
}

void render(Painter& painter, const std::vector<std::shared_ptr<Window>>& windows) {
  for (const auto& window : windows) window->render(painter);
}

bool isSomewhere(Point position) {
  return std::isfinite(position.x) && std::isfinite(position.y);
}

}  // namespace

void requestRedraw() {
  if (std::exchange(display().changed, true)) return;
  // The handler is copied so that it may replace itself while it runs.
  if (const Task handler = display().redrawHandler) handler();
}

void requestNextFrame() {
  if (!display().drawing || std::exchange(display().frameScheduled, true)) return;
  // However many views ask during one picture, a single timer of about 16.7 milliseconds is
  // started.
  MainLoop::schedule(kFrameInterval, [] {
    display().frameScheduled = false;
    requestRedraw();
  });
}

Window::Window() : View(screenRect()) {
  // The base method is called directly, since hiding a window that has not been shown needs no
  // redraw.
  View::setHidden(true);
  display().windows.push_back(this);
}

Window::~Window() {
  std::erase(display().windows, this);
  if (!hidden()) requestRedraw();
}

void Window::show() {
  std::erase(display().windows, this);
  display().windows.push_back(this);
  setHidden(false);
  // Needed for a window that was already visible: it may have moved to the front, yet setHidden
  // returns early.
  requestRedraw();
}

void Window::setHidden(bool hidden) {
  if (hidden == this->hidden()) return;
  View::setHidden(hidden);
  requestRedraw();
}

namespace screen {

void pointerDown(Point position) {
  pointerCancel();
  View* hit = viewAt(position);
  if (hit == nullptr) return;
  // The local pointer keeps the press alive if a callback of begin cancels it. It is stored first
  // so that such a cancel can find it.
  const auto press = std::make_shared<Press>(*hit, position);
  display().press = press;
  press->begin();
}

void pointerMove(Point position) {
  if (const auto press = display().press; press && isSomewhere(position)) press->move(position);
}

void pointerUp(Point position) {
  // A press must not outlive its pointer, so a lift at no usable position cancels it, whereas such
  // a move is merely ignored.
  if (!isSomewhere(position)) return pointerCancel();
  if (const auto press = std::exchange(display().press, nullptr)) press->end(position);
}

void pointerCancel() {
  if (const auto press = std::exchange(display().press, nullptr)) press->cancel();
}

void wheel(Point position, Point delta) {
  std::vector<std::shared_ptr<View>> keptAlive;
  for (View* view = viewAt(position); view != nullptr; view = view->superview()) {
    // The whole chain is held, so that the scroll may take views out of the tree while it runs.
    keptAlive.push_back(share(view));
  }
  if (!keptAlive.empty() && isSomewhere(delta)) keptAlive.front()->scrollWheel(delta);
}

Point tilt() {
  return display().tilt;
}

void setTilt(Point tilt) {
  if (!isSomewhere(tilt)) return;
  tilt = {std::clamp(tilt.x, -1.0, 1.0), std::clamp(tilt.y, -1.0, 1.0)};
  if (std::exchange(display().tilt, tilt) != tilt) requestRedraw();
}

View* viewAt(Point position) {
  const auto windows = settledWindows();
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    if (View* hit = (*window)->hitTest(position)) return hit;
  }
  return nullptr;
}

bool needsRedraw() {
  const device::Screen now = device::screen();
  return display().changed || now.size != display().drawnFor.size || now.scale != display().drawnFor.scale;
}

void setRedrawHandler(Task handler) {
  display().redrawHandler = std::move(handler);
}

bool draw(std::span<std::uint32_t> pixels, int width, int height, int stride) {
  constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
  constexpr int kLongestRow = 1 << 20;
  if (width <= 0 || height <= 0 || stride < width || stride > kLongestRow) return false;
  // The stride counts pixels, and the last row needs no padding: 50 rows of 100 with a stride of
  // 128 need 128 * 49 + 100 = 6372.
  const std::size_t used = static_cast<std::size_t>(stride) * (height - 1) + width;
  if (pixels.size() < used) return false;
  const Surface surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                            CAIRO_FORMAT_ARGB32, width, height,
                                                            stride * static_cast<int>(sizeof pixels[0])));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  for (std::size_t row = 0; row < used; row += stride) std::fill_n(&pixels[row], width, kOpaqueBlack);
  cairo_surface_mark_dirty(surface.get());

  Display& state = display();
  state.changed = true;  // What the layout changes is in this picture, and need not wake the host.
  const auto windows = settledWindows();
  // Cleared before painting, so that a change made while painting wakes the host for another
  // picture.
  state.changed = false;
  state.drawnFor = device::screen();
  state.drawing = true;
  paintSurface(surface.get(), state.drawnFor.scale, [&](Painter& painter) { render(painter, windows); });
  state.drawing = false;
  return true;
}

std::optional<Image> capture() {
  const auto windows = settledWindows();
  return drawImage(screenRect().size(), device::screen().scale, [&](Painter& painter) {
    // One unit larger on each side, so that edge pixels are covered in full when the scaled size
    // is not whole.
    painter.fill(Outline::rect(screenRect().inset(-1, -1)), colors::black);
    render(painter, windows);
  });
}

}  // namespace screen
}  // namespace talov7::ui
