#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <talov7/client/client.hpp>
#include <talov7/view/anchor.hpp>

#include "measuring.hpp"

namespace viewer {

/// Runs the camera's stream and its shutter, and brings the frames to the main thread.
class Feed {
 public:
  enum class State { off, starting, shutter, live };

  /// All on the main thread.
  struct Listener {
    std::function<void(State)> stateChanged;
    std::function<void(const Frame&)> frameArrived;
    std::function<void(const std::string& reason)> failed;
    Task burnProtectionClosed;
  };

  /// Starts the stream, now or as soon as a camera is plugged in.
  explicit Feed(Listener listener);

  /// Renews the pixels' offsets, for which the picture stands still for a moment. Only while live.
  void runShutterCycle();

 private:
  struct Observer;

  void start();
  void cycleShutter();
  void scheduleAutomaticCycle();
  void enter(State state);

  const Listener listener_;
  State state_ = State::off;
  std::optional<Operation> automaticCycle_;
  ui::Anchor<Feed> anchor_{this};
  const std::shared_ptr<Observer> observer_;
};

}  // namespace viewer
