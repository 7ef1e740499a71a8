#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "talov7/camera/image_handle_interface.hpp"
#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A list of observers that messages are broadcast to. It holds them weakly: one that has been destroyed is
/// skipped. Any thread, also from inside a message.
class KWBaseDispatcherImpl {
 public:
  using Observer = std::shared_ptr<TQISPImageHandleInterface>;

  /// Appends an entry, also for an observer that has one already; nothing without an observer or a queue.
  /// The queue only tells entries apart: no message is ever sent through it.
  void addObserver(const Observer& observer, const std::optional<Queue>& delegateQueue);
  void addObserverInMainThread(const Observer& observer);

  /// Removes the observer's entries with that queue, or without a queue all of them.
  void removeObserver(const Observer& observer, const std::optional<Queue>& delegateQueue);
  void removeObserverInMainThread(const Observer& observer);
  void removeAllObservers();

  /// Sends the message to each observer that implements its interface, in the order of their adding, on the
  /// calling thread. Observers added meanwhile are left out, and so are those removed meanwhile.
  template <typename Interface, typename... Parameters, typename... Arguments>
  void dispatchSelector(void (Interface::*selector)(Parameters...), const Arguments&... arguments) const {
    visit([&](TQISPImageHandleInterface& observer) {
      if (auto* receiver = dynamic_cast<Interface*>(&observer)) (receiver->*selector)(arguments...);
    });
  }

 private:
  struct Entry;

  void visit(const std::function<void(TQISPImageHandleInterface&)>& send) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace talov7
#pragma GCC visibility pop
