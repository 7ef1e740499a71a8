/*
 * Checks the main loop, which runs the main queue's tasks and the timers on the main thread,
 * either by itself or turn by turn when a host's own loop wakes it. Several tests nest turns,
 * since a main thread that awaits a queue must go on serving it. Most timed tests first call
 * Clock::drive, so their seconds are not spent waiting.
 */
#include "talov7/platform/main_loop.hpp"

#include <gmock/gmock.h>

#include "harness/harness.hpp"

namespace talov7::test {
namespace {

TEST(MainLoop, RunsOtherThreadsWorkOnTheMainThreadUntilStopped) {
  bool onMain = false;
  Queue::global().async([&] {
    EXPECT_FALSE(MainLoop::isMainThread());
    // The sync returns only when the main thread has run the task, so stop cannot end the loop
    // before onMain is set.
    Queue::main().sync([&] { onMain = MainLoop::isMainThread(); });
    MainLoop::stop();
  });
  MainLoop::run();
  EXPECT_TRUE(onMain);
}

TEST(MainLoop, TimersFireOnTimeUnlessCancelled) {
  Clock::drive();
  std::string fired;
  MainLoop::schedule(2s, [&] { fired += 'b'; });
  MainLoop::schedule(1s, [&] { fired += 'a'; });
  // Due at 1.5 s and cancelled at 1.2 s from another thread. The second run lasts until 2.2 s,
  // past both this deadline and that of 'b' at 2 s.
  const Operation cancelled = MainLoop::schedule(1500ms, [&] { fired += 'x'; });
  MainLoop::runFor(1200ms);
  EXPECT_EQ(fired, "a");
  inParallel(1, [&](int) { cancelled.cancel(); });
  MainLoop::runFor(1s);
  EXPECT_EQ(fired, "ab");
}

TEST(MainLoop, OneTurnRunsWhatWasReadyAndTheHostIsWokenForMore) {
  int wakes = 0;
  int steps = 0;
  MainLoop::setWakeHandler([&] { ++wakes; });
  Queue::main().async([&] {
    ++steps;
    Queue::main().async([&] { ++steps; });
  });
  EXPECT_EQ(std::exchange(wakes, 0), 1);
  MainLoop::runOnce();
  EXPECT_EQ(steps, 1);
  EXPECT_GE(std::exchange(wakes, 0), 1);
  MainLoop::runOnce();
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(wakes, 0);
  MainLoop::setWakeHandler(nullptr);
}

TEST(MainLoop, TheHostIsWokenForTasksOlderThanItsHandlerOrLeftByItsNestedLoop) {
  bool woken = false;
  const auto hostLoop = [&] {
    while (std::exchange(woken, false)) MainLoop::runOnce();
  };
  std::string order;
  // This task is queued before a handler exists, so setting the handler must itself wake the host.
  // The nested loop then uses up the wake for "frame" without running it, as the outer task is
  // still going; without another wake afterwards, "frame" would be stranded.
  Queue::main().async([&] {
    Queue::main().async([&] { order += "frame"; });
    hostLoop();
    order += "dialog ";
  });
  MainLoop::setWakeHandler([&] { woken = true; });
  hostLoop();
  EXPECT_EQ(order, "dialog frame");
  MainLoop::setWakeHandler(nullptr);
}

TEST(MainLoop, TheLongestDurationMeansForEver) {
  Clock::drive();
  Semaphore later;
  std::string order;
  // Added to the current time, the longest duration would overflow, and a deadline in the past
  // would fire at once.
  MainLoop::schedule(Duration::max(), [&] { order += "never "; });
  MainLoop::schedule(2s, [&] { later.signal(); });
  Queue::global().async([&] {
    EXPECT_TRUE(later.waitFor(Duration::max()));
    Queue::main().sync([&] { order += "signalled"; });
    MainLoop::stop();
  });
  MainLoop::runFor(Duration::max());
  EXPECT_EQ(order, "signalled");
}

TEST(MainLoop, AThrowingTaskFreesItsSubmitterAndLetsAwaitedWorkEndFirst) {
  Clock::drive();
  bool ended = false;
  const auto work = [&] {
    // The exception reaches the caller of await, but only after work has ended: work writes to
    // ended by reference, on the stack that the exception unwinds.
    Queue::main().sync([] { throw std::runtime_error("host"); });
    Clock::sleep(1s);
    ended = true;
  };
  EXPECT_THROW(Queue::serial("commands").await(work), std::runtime_error);
  EXPECT_TRUE(ended);
}

TEST(MainLoop, KeepsTurningWhileTheMainThreadAwaitsAQueue) {
  Clock::drive();
  std::string order;
  MainLoop::schedule(1s, [&] { order += "timer "; });
  Queue::serial("commands").await([&] {
    Queue::main().sync([&] { order += "task "; });
    Clock::sleep(2s);
  });
  EXPECT_EQ(order, "task timer ");
}

TEST(MainLoop, ANestedTurnInsideATaskFiresTimersButKeepsTheQueueSerial) {
  Clock::drive();
  std::string order;
  MainLoop::schedule(1s, [&] { order += "timer "; });
  // The await turns the loop for 2 s, so the timer due at 1 s fires within this task. The second
  // task, though ready, has to wait until the first returns.
  Queue::main().async([&] {
    Queue::serial("commands").await([] { Clock::sleep(2s); });
    order += "first ";
  });
  Queue::main().async([&] { order += "second"; });
  MainLoop::runFor(3s);
  EXPECT_EQ(order, "timer first second");
}

}  // namespace
}  // namespace talov7::test
