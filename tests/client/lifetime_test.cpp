// The SDK as a guest in its host's process: idle when it is not needed, and never in the way of the exit.

#include <cstdlib>
#include <ctime>

#include "client/fixture.hpp"
#include "talov7/platform/app.hpp"

namespace talov7::test {
namespace {

using Lifetime = ClientTest;

TEST_F(Lifetime, WithoutAStreamNothingWakesUp) {
  const std::pair<const char*, Task> endings[] = {
      {"stop", [&] { client.stopStream(nullptr); }},
      {"background", app::enterBackground},
      {"unplug", [&] { camera->unplug(); }},
  };
  client.setEnableLogcat(true);
  for (const auto& [name, endStream] : endings) {
    ASSERT_TRUE(start());
    client.startShutterPlan();
    MainLoop::runFor(200ms);
    endStream();
    MainLoop::runFor(1min);

    // Driven time costs nothing but the wake-ups in it: one an hour would take most of a second here.
    const std::clock_t before = std::clock();
    MainLoop::runFor(50'000h);
    EXPECT_LT(std::clock() - before, CLOCKS_PER_SEC / 20) << name;
    app::enterForeground();
  }
}

bool lingersAtExit = false;

/// Runs after the destructors of all statics. The queues get a moment there in any process; here they get the
/// time to finish what they are at, so that one that needs a destroyed object is sure to trip over it.
[[gnu::destructor]] void linger() {
  if (lingersAtExit) MainLoop::runFor(1500ms);
}

TEST_F(Lifetime, TheProcessExitsCleanlyInTheMiddleOfAnything) {
  const auto exitAfter = [](Duration delay, const Queue& queue) {
    lingersAtExit = queue == Queue::main();
    MainLoop::runFor(delay);
    if (lingersAtExit) std::exit(EXIT_SUCCESS);
    queue.async([] { std::exit(EXIT_SUCCESS); });
    MainLoop::run();
  };
  const struct {
    const char* name;
    Task begin;
    Duration delay;
    Queue exitingQueue = Queue::main();
  } moments[] = {
      {"a start", [&] { client.startStream(nullptr); }, 60ms},
      {"streaming", [] {}, 100ms, Queue::global()},
      {"a shutter cycle", [&] { client.openShutter(nullptr); }, 200ms},
      {"a gain switch", [&] { cameraService->switchISPGain(false, nullptr, nullptr); }, 0ms},
      {"a measurement", [&] { client.secondCalibrationWithDoubleLowPoint(30, nullptr); }, 200ms},
      {"a write-back", [&] { client.rmvcCalibration(nullptr); }, 60ms},
  };
  // A forked child would lack the queues' threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& moment : moments) {
    EXPECT_EXIT(
        {
          client.setEnableLogcat(true);
          client.setEnableAutoGain(true);
          client.setEnableFireProtect(true);
          if (!start()) std::abort();
          nextFrame();
          moment.begin();
          exitAfter(moment.delay, moment.exitingQueue);
        },
        testing::ExitedWithCode(EXIT_SUCCESS), "^$")
        << moment.name;
  }
}

}  // namespace
}  // namespace talov7::test
