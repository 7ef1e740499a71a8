// The facade's observers, and what it does about plug events, frames and the app's comings and goings.

#include <algorithm>

#include "camera/facade/camera_state.hpp"
#include "talov7/platform/app.hpp"

namespace talov7 {
namespace {

using Observers = std::vector<TQISPCamera::Observer>;
using Messages = TQISPImageHandleInterface;

bool contains(const Observers& observers, const TQISPCamera::Observer& observer) {
  return std::find(observers.begin(), observers.end(), observer) != observers.end();
}

void addOnce(Observers& observers, const TQISPCamera::Observer& observer) {
  // Null pointers are dropped here, which lets broadcast() dereference each entry unchecked.
  if (observer && !contains(observers, observer)) observers.push_back(observer);
}

bool runsInBackground() {
  return !app::info().backgroundModes.empty();
}

// Passes the controller's frames on to a function, so that the facade need not be a delegate
// itself.
class FrameRelay final : public QVCameraControllerDelegate {
 public:
  explicit FrameRelay(std::function<void(const Data&)> relay) : relay_(std::move(relay)) {}

  void cameraController(QVCameraController& /*controller*/, const Data& imageData) override {
    relay_(imageData);
  }

 private:
  std::function<void(const Data&)> relay_;
};

}  // namespace

TQISPCamera& TQISPCamera::camera() {
  // Never destroyed: frames keep arriving while the process exits.
  static auto* const facade = new TQISPCamera;
  return *facade;
}

TQISPCamera::TQISPCamera() : state_(std::make_unique<State>()) {
  // The handlers and the frame relay below capture this, which holds because camera() never
  // destroys its facade.
  const auto observe = [this](const char* name, Task handler) {
    state_->subscriptions.push_back(
        notifications::observe(name, [handler = std::move(handler)](const std::any&) { handler(); }));
  };
  observe(QVCameraDidConnectNotification,
          [this] { state_->broadcast(&Messages::didReceiveConnectNotification); });
  observe(QVCameraDidDisconnectNotification, [this] {
    state_->resynchronise();
    state_->broadcast(&Messages::didReceiveDisconnectNotification);
  });
  observe(app::kDidEnterBackgroundNotification,
          [this] { state_->appEvents.run([this] { didEnterBackgroundNotification(); }); });
  observe(app::kWillEnterForegroundNotification,
          [this] { state_->appEvents.run([this] { willEnterForegroundNotification(); }); });

  state_->frameRelay = std::make_shared<FrameRelay>([this](const Data& frame) {
    // The frame is captured by value, since the message runs later on the observer queue, when the
    // reference may be gone.
    state_->broadcast([frame](Messages& observer) { observer.didReceivedImageData(frame); });
  });
  qvCameraController().setDelegate(state_->frameRelay);
}

TQISPCamera::~TQISPCamera() = default;

// Background and foreground

void TQISPCamera::didEnterBackgroundNotification() {
  // An app with background modes keeps its session and stream; its observers still get the
  // message.
  if (!runsInBackground()) {
    // Read once, before anything is closed, so that what is remembered and what is closed agree.
    const State::Flags flags = state_->flags();
    // Told a second time, the facade must not forget what it closed the first time.
    const bool again = std::exchange(state_->inBackground, true);
    // First call with an open session: true is remembered and the session closes. Second call: the
    // flag is now false, but again is true, so the true stays. After a return to the foreground,
    // again is false and the old value no longer counts.
    state_->sessionBeforeBackgroud = flags.sessionOpened || (again && state_->sessionBeforeBackgroud);
    state_->streamingBeforeBackgroud = flags.streamOpened || (again && state_->streamingBeforeBackgroud);
    // The stream runs within the session, so it stops first.
    if (flags.streamOpened) stopStream(nullptr);
    if (flags.sessionOpened) closeSession();
  }
  state_->broadcast(&Messages::didEnterBackgroundNotification);
}

void TQISPCamera::willEnterForegroundNotification() {
  // The exchange stands first so that the mark is cleared in either case. Without an earlier move
  // to the background nothing is reopened.
  if (std::exchange(state_->inBackground, false) && !runsInBackground()) {
    if (state_->sessionBeforeBackgroud) openSession(nullptr);
    if (state_->streamingBeforeBackgroud) {
      // The order matters: the sensor's registers first, then the app's own writes, then the
      // stream that relies on both.
      setCameraFWConfiger(nullptr);
      if (const Task writeOOC = enterForegrourdOOCWriteBlock()) writeOOC();
      startStream(nullptr);
    }
  }
  state_->broadcast(&Messages::didEnterForegroundNotification);
}

Task TQISPCamera::enterForegrourdOOCWriteBlock() const {
  return state_->enterForegrourdOOCWriteBlock.get();
}

void TQISPCamera::setEnterForegrourdOOCWriteBlock(Task block) {
  state_->enterForegrourdOOCWriteBlock.set(std::move(block));
}

// Observers

void TQISPCamera::State::broadcast(std::function<void(Messages&)> message) {
  observerQueue.get()->scheduleBlock([this, message = std::move(message)] {
    // An observer may change the list from inside its message.
    for (const Observer& observer : observers.get()) {
      // Checked again just before each message: if the first observer removes the second, the
      // second hears nothing more. One added meanwhile waits for the next broadcast. The message
      // itself runs after with() has returned, so it can change the list.
      if (observers.with([&](const Observers& now) { return contains(now, observer); })) message(*observer);
    }
  });
}

// Changes take their turn on the same queue as the messages. The block refers to the caller's
// change, so performBlock must not return before the block has run.
void TQISPCamera::State::changeObservers(const std::function<void(Observers&)>& change) {
  observerQueue.get()->performBlock([&] {
    // The copy keeps a removed observer's destructor from running under the lock.
    const Observers before = observers.get();
    observers.with(change);
  });
}

void TQISPCamera::addObserver(const Observer& observer) {
  state_->changeObservers([&](Observers& list) { addOnce(list, observer); });
}

void TQISPCamera::removeObserver(const Observer& observer) {
  // An observer that is not in the list leaves it unchanged.
  state_->changeObservers([&](Observers& list) { std::erase(list, observer); });
}

void TQISPCamera::removeAllObservers() {
  setObservers({});
}

Observers TQISPCamera::observers() const {
  return state_->observers.get();
}

void TQISPCamera::setObservers(const Observers& observers) {
  state_->changeObservers([&](Observers& list) {
    // Rebuilding through addOnce drops nulls and repeats: A, null, A becomes just A.
    list.clear();
    for (const Observer& observer : observers) addOnce(list, observer);
  });
}

std::shared_ptr<TQISPSerialQueue> TQISPCamera::observerQueue() const {
  return state_->observerQueue.get();
}

void TQISPCamera::setObserverQueue(std::shared_ptr<TQISPSerialQueue> queue) {
  // A null queue is ignored and the old one stays, because broadcast() and changeObservers() use
  // the queue without a check.
  if (queue) state_->observerQueue.set(std::move(queue));
}

}  // namespace talov7
