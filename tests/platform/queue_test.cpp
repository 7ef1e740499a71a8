/*
 * Checks serial, concurrent and operation queues, together with the driven clock that many of the
 * tests run on. That clock stands still while a queue works and moves on when everything waits, so
 * hours pass at once and elapsed times can be compared exactly. Other tests use real time, to
 * measure the processor time of idle queues and to show that a process can exit while its queues
 * are busy or blocked.
 */
#include "talov7/platform/queue.hpp"

#include <gmock/gmock.h>

#include <ctime>
#include <numeric>
#include <thread>
#include <vector>

#include "harness/harness.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;

TEST(SerialQueue, KeepsTheOrderOfSyncAndAsyncSubmissionsOfEveryThread) {
  const Queue queue = Queue::serial("order");
  std::vector<std::vector<int>> seen(8);
  // A plain int without a lock: the total of 8 × 2000 comes out right only if the queue never runs
  // two tasks at once.
  int total = 0;
  inParallel(8, [&](int thread) {
    for (int i = 0; i < 2000; ++i) {
      const auto task = [&, thread, i] {
        seen[thread].push_back(i);
        ++total;
      };
      i % 7 == 0 ? queue.sync(task) : queue.async(task);
    }
  });
  // An empty task waits behind the async ones submitted before it, so the results can be read
  // afterwards.
  queue.sync([] {});
  std::vector<int> expected(2000);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_THAT(seen, testing::Each(expected));
  EXPECT_EQ(total, 16000);
}

TEST(SerialQueue, KnowsItsTasksThroughNestedSyncsAndRunsReentrantOnesAtOnce) {
  const Queue outer = Queue::serial("outer");
  const Queue inner = Queue::serial("inner");
  std::vector<std::string> labels;
  Group group;
  group.async(outer, [&] {
    labels.push_back(Queue::currentLabel());
    EXPECT_FALSE(inner.isCurrent());
    inner.sync([&] {
      labels.push_back(Queue::currentLabel());
      // The outer queue is still blocked in inner.sync here, so queueing this task behind it would
      // deadlock; it has to run in place.
      outer.sync([&] { labels.emplace_back("again"); });
    });
  });
  group.wait();
  EXPECT_THAT(labels, ElementsAre("outer", "inner", "again"));
  EXPECT_FALSE(outer.isCurrent());
  EXPECT_EQ(Queue::currentLabel(), Queue::main().label());
}

TEST(SerialQueue, GoesOnAfterSynchronousWorkThrew) {
  const Queue queue = Queue::serial("throwing");
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("host"); }), std::runtime_error);
  bool ran = false;
  queue.await([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(ConcurrentQueue, RunsBlockedTasksSideBySide) {
  Clock::drive();
  const auto start = Clock::now();
  // If only eight could sleep at a time, the 40 would take five hours of driven time instead of
  // one.
  inParallel(40, [](int) { Clock::sleep(1h); });
  EXPECT_EQ(Clock::now() - start, 1h);
}

TEST(Queues, DelayedTasksRunByDeadlineThenBySubmission) {
  Clock::drive();
  const auto start = Clock::now();
  const Queue queue = Queue::serial("delays");
  std::vector<std::pair<char, Duration>> ran;
  for (const auto& [name, delay] : {std::pair{'a', 5s}, {'b', 1s}, {'c', 5s}, {'d', 0s}}) {
    // The name is copied, because the task runs after the loop variable is gone.
    queue.after(delay, [&, label = name] { ran.emplace_back(label, Clock::now() - start); });
  }
  Clock::sleep(6s);
  queue.sync([&] {
    EXPECT_EQ(ran, (std::vector<std::pair<char, Duration>>{{'d', 0s}, {'b', 1s}, {'a', 5s}, {'c', 5s}}));
  });
}

TEST(DrivenTime, StandsStillWhileAQueueWorks) {
  Clock::drive();
  const auto start = Clock::now();
  const double wallStart = Clock::secondsSince1970();
  Semaphore answered;
  Queue::serial("slow").async([&] {
    // Real time passes here while driven time stands still, so even a wait of 1 ns gets its
    // signal. The next wait has nothing to wait for and times out after exactly 3 s.
    std::this_thread::sleep_for(30ms);
    answered.signal();
  });
  EXPECT_TRUE(answered.waitFor(1ns));
  EXPECT_EQ(Clock::now(), start);
  EXPECT_FALSE(answered.waitFor(3s));
  EXPECT_EQ(Clock::now() - start, 3s);
  EXPECT_NEAR(Clock::secondsSince1970() - wallStart, 3, 1e-5);
}

TEST(RealTime, IdleQueuesAndPendingDelaysUseNoCpu) {
  // Puts threads to work first, so that there are idle ones to measure.
  inParallel(8, [](int) { Clock::sleep(1ms); });
  Queue::serial("later").after(1h, [] {});
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t before = std::clock();
  MainLoop::runFor(300ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  // std::clock counts the processor time of the whole process. About 33 ms are allowed over 300
  // ms, which a spinning thread would exceed.
  EXPECT_LT(std::clock() - before, CLOCKS_PER_SEC / 30);
}

TEST(OperationQueue, CancellingSparesOnlyTheRunningOperationAndFreesTheOthers) {
  Clock::drive();
  OperationQueue queue("frames");
  std::string ran;
  Semaphore done;
  queue.addOperation(Operation([&] {
    Clock::sleep(1s);
    ran += 'a';
  }));
  // Lets the first operation start; if it were still waiting, it would be cancelled with the rest.
  settle();
  auto frame = std::make_shared<char>('b');
  const Operation waiting([&, frame] { ran += *frame; });
  queue.addOperation(waiting);
  queue.cancelAllOperations();
  // The operation object is still alive, yet cancelling has released its closure and with it the
  // second reference to the frame.
  EXPECT_EQ(frame.use_count(), 1);

  const Operation withdrawn([&] { ran += 'c'; });
  queue.addOperation(withdrawn);
  queue.addOperation(Operation([&] {
    ran += 'd';
    done.signal();
  }));
  withdrawn.cancel();
  done.wait();
  EXPECT_EQ(ran, "ad");
}

// Each task submits the next, so the queue never runs empty; the captured copy keeps the queue at
// hand for it.
void spinOn(const Queue& queue) {
  queue.async([queue] { spinOn(queue); });
}

TEST(Exit, IsCleanWithBusyAndBlockedQueues) {
  // The exit runs in a child process. One queue is always busy, one sleeps for a day and one waits
  // for a main thread that never serves it, so an exit that waited for their tasks would hang.
  EXPECT_EXIT(
      {
        spinOn(Queue::serial("busy"));
        Queue::serial("asleep").async([] { Clock::sleep(24h); });
        Queue::serial("waiting for main").async([] { Queue::main().sync([] {}); });
        Clock::sleep(20ms);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace talov7::test
