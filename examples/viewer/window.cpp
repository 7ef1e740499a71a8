// All that ties the toolkit to a window system: pointer events in, pixels out.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <SDL.h>
#include <talov7/platform/main_loop.hpp>

#include "hosts.hpp"
#include "viewer.hpp"

namespace viewer {
namespace {

constexpr double kPointsPerWheelNotch = 40;

template <typename T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

void require(bool condition) {
  if (!condition) throw std::runtime_error(std::string("cannot show a window: ") + SDL_GetError());
}

/// Ends the wait for an event. Any thread.
void wake() {
  SDL_Event event{.type = SDL_USEREVENT};
  SDL_PushEvent(&event);
}

/// The magnification at which the viewer just fits.
double scaleToFit(double width, double height) {
  return std::min(width / Viewer::kSize.width, height / Viewer::kSize.height);
}

Owned<SDL_Window> openWindow() {
  require(SDL_Init(SDL_INIT_VIDEO) == 0);
  // Without a display SDL falls back on a driver that shows nothing, and the user would wait in vain.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    throw std::runtime_error("there is no display; --screenshot FILE needs none");
  }
  SDL_Rect desktop{};
  require(SDL_GetDisplayUsableBounds(0, &desktop) == 0);
  // Whole steps keep the lines sharp on a large desktop.
  const double most = scaleToFit(desktop.w, desktop.h);
  const double scale = most < 1 ? most : std::max(1.0, std::floor(0.8 * most));
  Owned<SDL_Window> window(
      SDL_CreateWindow("TALOV7 Thermal Viewer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       static_cast<int>(scale * Viewer::kSize.width),
                       static_cast<int>(scale * Viewer::kSize.height), SDL_WINDOW_RESIZABLE),
      SDL_DestroyWindow);
  require(window != nullptr);
  SDL_SetWindowMinimumSize(window.get(), Viewer::kSize.width / 2, Viewer::kSize.height / 2);
  return window;
}

class Desktop {
 public:
  Desktop() { fitScreen(); }

  /// False when the user has closed the window.
  bool handle(const SDL_Event& event) {
    const bool leftButton = event.button.button == SDL_BUTTON_LEFT;
    if (event.type == SDL_MOUSEMOTION) ui::screen::pointerMove(pointAt(event.motion.x, event.motion.y));
    if (event.type == SDL_MOUSEBUTTONDOWN && leftButton)
      ui::screen::pointerDown(pointAt(event.button.x, event.button.y));
    if (event.type == SDL_MOUSEBUTTONUP && leftButton)
      ui::screen::pointerUp(pointAt(event.button.x, event.button.y));
    if (event.type == SDL_MOUSEWHEEL) {
      ui::screen::wheel(pointAt(event.wheel.mouseX, event.wheel.mouseY),
                        {0, -kPointsPerWheelNotch * event.wheel.preciseY});
    }
    if (event.type == SDL_WINDOWEVENT) {
      exposed_ = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fitScreen();
    }
    return event.type != SDL_QUIT;
  }

  void present() {
    const bool stale = ui::screen::needsRedraw();
    if (!std::exchange(exposed_, false) && !stale) return;
    const int stride = pixels_->pitch / static_cast<int>(sizeof(std::uint32_t));
    ui::screen::draw(
        {static_cast<std::uint32_t*>(pixels_->pixels), static_cast<std::size_t>(stride * pixels_->h)},
        pixels_->w, pixels_->h, stride);
    SDL_BlitSurface(pixels_.get(), nullptr, SDL_GetWindowSurface(window_.get()), nullptr);
    SDL_UpdateWindowSurface(window_.get());
  }

 private:
  static Point pointAt(int x, int y) { return {x / device::screen().scale, y / device::screen().scale}; }

  /// The viewer keeps its layout and grows with the window.
  void fitScreen() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    const double scale = scaleToFit(width, height);
    device::setScreen({{width / scale, height / scale}, scale});
    pixels_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888));
    require(pixels_ != nullptr);
  }

  const Owned<SDL_Window> window_ = openWindow();
  Owned<SDL_Surface> pixels_{nullptr, SDL_FreeSurface};
  bool exposed_ = true;
};

}  // namespace

void runInWindow() {
  Desktop desktop;
  MainLoop::setWakeHandler(wake);
  ui::screen::setRedrawHandler(wake);
  const auto viewer = std::make_shared<Viewer>();
  viewer->show();

  for (bool open = true; open;) {
    MainLoop::runOnce();
    desktop.present();
    SDL_Event event;
    require(SDL_WaitEvent(&event) != 0);
    // All that has piled up, so that a fast mouse costs one drawing and not one for each move.
    do {
      open = desktop.handle(event);
    } while (open && SDL_PollEvent(&event) != 0);
  }
  MainLoop::setWakeHandler(nullptr);
  ui::screen::setRedrawHandler(nullptr);
}

}  // namespace viewer
