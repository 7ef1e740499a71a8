/*
 * A thread-local depth lets one mutex nest: the outermost `StateLock` takes it and the last one
 * gone frees it.
 */
#include "isp/core/state_lock.hpp"

#include <mutex>
#include <type_traits>
#include <utility>

namespace talov7::isp {
namespace {

static_assert(std::is_trivially_destructible_v<std::mutex>, "frames may run while the process exits");

constinit std::mutex stateMutex;
constinit thread_local int heldDepth = 0;

}  // namespace

StateLock::StateLock() {
  if (heldDepth++ == 0) stateMutex.lock();
}

StateLock::~StateLock() {
  if (--heldDepth == 0) stateMutex.unlock();
}

StateUnlock::StateUnlock() : depth_(std::exchange(heldDepth, 0)) {
  if (depth_ > 0) stateMutex.unlock();
}

StateUnlock::~StateUnlock() {
  // Takes the mutex back before the depth claims it; a thread that held nothing skips this.
  if (depth_ > 0) stateMutex.lock();
  heldDepth = depth_;
}

}  // namespace talov7::isp
