#pragma once

#include <atomic>

#include "camera/sequencer.hpp"
#include "platform/guarded.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/platform/notifications.hpp"

namespace talov7 {

struct TQISPCamera::State {
  struct Flags {
    bool sessionOpened = false;
    bool streamOpened = false;
  };

  /// Runs an operation of the kit and lets `record` set the flags by whether it succeeded.
  std::int64_t track(const std::function<int()>& operation, void (*record)(Flags&, bool succeeded));

  /// Takes the flags from the kit.
  void resynchronise();

  Flags flags() const;

  /// Sends the message to every observer, on the observer queue.
  void broadcast(std::function<void(TQISPImageHandleInterface&)> message);

  /// Edits the list of observers, on the observer queue.
  void changeObservers(const std::function<void(std::vector<Observer>&)>& change);

  Guarded<TQISPCameraConfiger> configer;
  std::atomic<bool> gainStatus = true;
  std::atomic<bool> shutterOpened = false;
  Guarded<std::optional<Path>> h_smartDataPath;
  Guarded<std::optional<Path>> l_smartDataPath;
  Guarded<Task> enterForegrourdOOCWriteBlock;

  Guarded<std::shared_ptr<TQISPSerialQueue>> observerQueue{std::make_shared<TQISPSerialQueue>()};
  Guarded<std::vector<Observer>> observers;
  std::shared_ptr<QVCameraControllerDelegate> frameRelay;
  std::vector<notifications::Subscription> subscriptions;

  /// Only its handlers touch the three fields below it.
  Sequencer appEvents;
  bool inBackground = false;
  bool sessionBeforeBackgroud = false;
  bool streamingBeforeBackgroud = false;

 private:
  struct Tracked {
    Flags flags;
    /// Counts the updates, to tell whether one came in the middle of an operation.
    std::uint64_t revision = 0;

    void takeFromKit();
  };

  Guarded<Tracked> tracked_;
};

}  // namespace talov7
