#include "talov7/client/dispatcher.hpp"

namespace talov7 {

struct KWBaseDispatcherImpl::Entry {
  /// Cleared on removal, for the broadcasts that still have the entry in their snapshot.
  std::weak_ptr<TQISPImageHandleInterface> observer;
  Queue queue;
};

void KWBaseDispatcherImpl::addObserver(const Observer& observer, const std::optional<Queue>& delegateQueue) {
  if (!observer || !delegateQueue) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [](const auto& entry) { return entry->observer.expired(); });
  entries_.push_back(std::make_shared<Entry>(Entry{observer, *delegateQueue}));
}

void KWBaseDispatcherImpl::addObserverInMainThread(const Observer& observer) {
  addObserver(observer, Queue::main());
}

void KWBaseDispatcherImpl::removeObserver(const Observer& observer,
                                          const std::optional<Queue>& delegateQueue) {
  // Held until the lock is free: a destructor that runs when the last of them goes may come back here.
  std::vector<Observer> compared;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& entry) {
    if (compared.emplace_back(entry->observer.lock()) != observer) return false;
    if (delegateQueue && entry->queue != *delegateQueue) return false;
    entry->observer.reset();
    return true;
  });
}

void KWBaseDispatcherImpl::removeObserverInMainThread(const Observer& observer) {
  removeObserver(observer, Queue::main());
}

void KWBaseDispatcherImpl::removeAllObservers() {
  std::lock_guard lock(mutex_);
  for (const auto& entry : entries_) entry->observer.reset();
  entries_.clear();
}

void KWBaseDispatcherImpl::visit(const std::function<void(TQISPImageHandleInterface&)>& send) const {
  std::unique_lock lock(mutex_);
  const auto snapshot = entries_;
  for (const auto& entry : snapshot) {
    if (Observer observer = entry->observer.lock()) {
      lock.unlock();
      send(*observer);
      observer.reset();
      lock.lock();
    }
  }
}

}  // namespace talov7
