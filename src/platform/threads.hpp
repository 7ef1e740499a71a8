#pragma once

#include "talov7/platform/queue.hpp"

// The threads behind the queues. They are detached and live until the process ends.
namespace talov7::threads {

/// Starts a thread that driven time waits for whenever it is not blocked in a `Condition`.
void start(Task body);

/// Runs the task on an idle worker thread, or on a new one when all are busy: tasks may block, so a
/// fixed number of workers could starve.
void runOnWorker(Task task);

/// Calls `submit`, which must be brief, once the delay has passed. Equal deadlines keep their order.
void runAfter(Duration delay, Task submit);

}  // namespace talov7::threads
