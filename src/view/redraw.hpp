#pragma once

namespace talov7::ui {

/// Something on the screen has changed.
void requestRedraw();

/// Something on the screen is moving, and will have changed by the next frame.
void requestNextFrame();

}  // namespace talov7::ui
