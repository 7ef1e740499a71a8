/*
 * Takes the camera through off, starting, shutter and live, and hands frames and state changes to
 * the listener. A connect notice or a camera already present leads to start(), a successful stream
 * start to cycleShutter(), and the shutter's answer to live. Every change of state passes through
 * enter(), which also stops or arms the timer. The callbacks hold a link instead of the feed, and
 * those that carry the sequence on test the state first.
 */
#include "feed.hpp"

#include <talov7/platform/main_loop.hpp>

namespace viewer {
namespace {

constexpr Duration kAutomaticShutterInterval = 60s;

}  // namespace

/// Is called on the SDK's threads, and so touches the feed only through the main queue.
struct Feed::Observer : TQISPImageHandleInterface {
  explicit Observer(ui::Link<Feed> owner) : link(std::move(owner)) {}

  void onMain(std::function<void(Feed&)> task) const {
    // The link is resolved when the task runs, not when it is queued, so a feed destroyed in
    // between simply drops the task.
    Queue::main().async([owner = link, task = std::move(task)] {
      if (Feed* feed = owner.get()) task(*feed);
    });
  }

  void didReceiveConnectNotification() override {
    onMain([](Feed& feed) { feed.start(); });
  }

  void didReceiveDisconnectNotification() override {
    onMain([](Feed& feed) { feed.enter(State::off); });
  }

  void didFireProtectOpend() override {
    onMain([](Feed& feed) { feed.listener_.burnProtectionClosed(); });
  }

  void didReceivedSolvedImage(const Image& image, const Data&, const Data&, const Data&,
                              const Data& temperatures) override {
    onMain([frame = Frame{image, temperatures}](Feed& feed) {
      // Before the first shutter cycle the picture is noise and its temperatures are wrong.
      if (feed.state_ == State::live) feed.listener_.frameArrived(frame);
    });
  }

  const ui::Link<Feed> link;
};

Feed::Feed(Listener listener)
    : listener_(std::move(listener)), observer_(std::make_shared<Observer>(anchor_.link())) {
  TQClient::setConfiger(std::make_shared<TQClientConfiger>());
  TQClient::client().addParamObserver(observer_);
  enter(State::off);
  if (TQClient::isDeviceConnect()) start();
}

void Feed::start() {
  if (state_ != State::off) return;
  enter(State::starting);
  TQClient::client().startStream([link = anchor_.link()](bool success, const std::optional<Error>& error) {
    Feed* feed = link.get();
    // A disconnect while the start was pending has set the state to off, and the late answer must
    // not open the shutter then.
    if (feed == nullptr || feed->state_ != State::starting) return;
    if (success) return feed->cycleShutter();
    feed->enter(State::off);
    feed->listener_.failed(error ? error->localizedDescription() : "");
  });
}

void Feed::runShutterCycle() {
  if (state_ == State::live) cycleShutter();
}

void Feed::cycleShutter() {
  enter(State::shutter);
  TQClient::client().openShutter([observer = observer_](bool) {
    observer->onMain([](Feed& feed) {
      if (feed.state_ == State::shutter) feed.enter(State::live);
    });
  });
}

void Feed::scheduleAutomaticCycle() {
  automaticCycle_ = MainLoop::schedule(kAutomaticShutterInterval, [link = anchor_.link()] {
    Feed* feed = link.get();
    if (feed == nullptr) return;
    // With the setting off, the timer only arms itself again, so switching it on takes effect
    // within 60 s. Otherwise the cycle leaves live, and its return there arms the next timer.
    TQClient::client().settingImpl().autoShutterEnable() ? feed->runShutterCycle()
                                                         : feed->scheduleAutomaticCycle();
  });
}

void Feed::enter(State state) {
  state_ = state;
  // Leaving live by any way drops the pending cycle, so a manual one starts the 60 s afresh.
  if (automaticCycle_) automaticCycle_->cancel();
  if (state == State::live) scheduleAutomaticCycle();
  listener_.stateChanged(state);
}

}  // namespace viewer
