#pragma once

#include "talov7/platform/clock.hpp"
#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The loop of the main thread, the thread that the process started on. It runs the main queue's tasks
/// and the timers. The host must run it, in one of three ways: completions arrive through it, and no
/// picture is delivered while it stands still.
///
/// Turns may nest, as when a main-thread caller waits for a camera command. The main queue stays serial
/// then: inside one of its tasks a nested turn fires only timers.
struct MainLoop {
  static bool isMainThread();

  /// Runs until `stop`. Main thread.
  static void run();

  /// Runs for the duration, or until `stop`. Main thread.
  static void runFor(Duration duration);

  /// Runs what is ready and returns without waiting, for a host with an event loop of its own. Main
  /// thread.
  static void runOnce();

  /// Ends the innermost `run` or `runFor`, or else the next one, after the task in hand. Any thread.
  static void stop();

  /// `wake` is called, on any thread, whenever there is something for `runOnce` to do, at once if there
  /// is already. It should only signal the host's own loop.
  static void setWakeHandler(Task wake);

  /// Runs the task on the main thread once the delay has passed, unless the returned timer is cancelled
  /// first. Any thread.
  static Operation schedule(Duration delay, Task task);
};

}  // namespace talov7
#pragma GCC visibility pop
