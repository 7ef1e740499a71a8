/*
 * Registers an observer with the camera facade and stores each notification as a short word and
 * each image as an entry, in the order in which they come. Tests read, swap out or reset the two
 * lists through Guarded, the same way the callbacks fill them.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/guarded.hpp"
#include "talov7/camera/camera.hpp"

namespace talov7::test {

/// An observer of the facade that keeps what it hears.
class Recorder final : public TQISPImageHandleInterface {
 public:
  // Recording starts here, so a test that adds its recorder after connecting does not find that
  // connection among the events.
  static std::shared_ptr<Recorder> add() {
    auto recorder = std::make_shared<Recorder>();
    TQISPCamera::camera().addObserver(recorder);
    return recorder;
  }

  void didReceiveConnectNotification() override { note("connect"); }
  void didReceiveDisconnectNotification() override { note("disconnect"); }
  void didEnterBackgroundNotification() override { note("background"); }
  void didEnterForegroundNotification() override { note("foreground"); }
  void didReceivedImageData(const Data& frame) override {
    frames.with([&](auto& all) { all.push_back(frame); });
  }

  Guarded<std::vector<std::string>> events;
  Guarded<std::vector<Data>> frames;

 private:
  void note(const char* event) {
    events.with([&](auto& all) { all.emplace_back(event); });
  }
};

}  // namespace talov7::test
