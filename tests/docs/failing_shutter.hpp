// Given to the compiler before a documented host, unchanged, so that its camera refuses to move the shutter
// and the host meets a failed shutter cycle.
#pragma once

#include <memory>

#include <talov7/sim/camera.hpp>

namespace talov7::sim {

struct CameraWithAStuckShutter {
  static std::shared_ptr<Camera> make() {
    std::shared_ptr<Camera> camera = Camera::make();
    Fault stuck;
    stuck.command = Command::setGpioByMask;
    stuck.count = Fault::kAlways;
    camera->inject(stuck);
    return camera;
  }
};

}  // namespace talov7::sim

#define Camera CameraWithAStuckShutter
