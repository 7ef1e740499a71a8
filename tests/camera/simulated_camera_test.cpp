// The whole transport against the simulated camera.

#include <gmock/gmock.h>

#include <random>

#include "camera/packets.hpp"
#include "camera/recorder.hpp"
#include "harness/harness.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/platform/main_loop.hpp"
#include "talov7/sim/camera.hpp"

namespace talov7::test {
namespace {

// The flash tests erase and write from here on; the threaded one reaches up to 0x638000 plus its
// data.
constexpr std::uint32_t kFreeFlash = 0x600000;

// Plugs in a simulated camera and opens a session for each test. The recorder is a member, so it
// is registered before SetUp plugs the device in and can hear that connection; tests that check
// events have to clear them first.
class SimulatedCamera : public testing::Test {
 protected:
  void SetUp() override {
    Clock::drive();
    TQISPCamera::setConfiger(std::nullopt);
    // In stepped mode the tests ask for each sensor frame with step(), which also returns the
    // frame to compare with.
    device->setStepped(true);
    device->plugIn();
    ASSERT_EQ(TQISPCamera::openSession(nullptr), 0);
  }

  // Stops at the first call that fails. It can be used on a session that is already open, as after
  // SetUp, because opening again also returns 0.
  static bool start() {
    return TQISPCamera::openSession(nullptr) == 0 && TQISPCamera::setCameraFWConfiger(nullptr) == 0 &&
           TQISPCamera::startStream(nullptr) == 0;
  }

  // Empties the list, so each call returns only what has come since the previous one. It settles
  // first to let frames still under way arrive.
  std::vector<Data> takeFrames() {
    settle();
    return recorder->frames.with([](auto& frames) { return std::exchange(frames, {}); });
  }

  /// Whether the sensor's next frame, and nothing else, reaches the observer.
  bool deliversAFrame() {
    // A frame is 260 * 204 * 2 = 106,080 bytes. The size check keeps an empty frame from passing,
    // and comparing with a list of one rules out extra frames.
    const Data frame = device->step();
    return frame.size() == 260 * 204 * 2 && takeFrames() == std::vector{frame};
  }

  const std::shared_ptr<sim::Camera> device = sim::Camera::make();
  const std::shared_ptr<Recorder> recorder = Recorder::add();
  QVCameraController& kit = QVCameraController::sharedController();
  TQISPCamera& camera = TQISPCamera::camera();
};

TEST_F(SimulatedCamera, FramesArriveByteForByteHoweverTheReadsCutThem) {
  ASSERT_TRUE(start());
  ASSERT_EQ(kit.I2cControlSuccessiveVendorData(true, 0), 0);
  // The sizes sit around the borders of a packet: 5 and 6 around the header, and 1021 to 1023
  // around 6 + 1016 = 1022, with {6, 1016} parting header from payload.
  const std::vector<std::size_t> cuts[] = {
      {}, {1}, {5}, {6}, {1021}, {1022}, {1023}, {6, 1016}, {3, 70001, 2, 511}};
  for (const auto& sizes : cuts) {
    device->cutReads(sizes);
    std::vector<Data> sent(2);
    sent[0] = device->step();
    // The command between the two frames puts its answer into the same stream, where it must
    // neither get lost nor end up in a frame.
    EXPECT_EQ(kit.setVendorRegisterByByte(0x200, 1, nullptr), 0);
    sent[1] = device->step();
    EXPECT_TRUE(takeFrames() == sent) << testing::PrintToString(sizes);
  }
}

TEST_F(SimulatedCamera, GoodFramesFollowGarbageAndBrokenFrames) {
  ASSERT_TRUE(start());
  for (const std::size_t garbage : {0, 1, 5, 6, 5000}) {
    // A count of 0 stands for the case that breaks the frames themselves instead of sending
    // garbage ahead of them.
    garbage > 0 ? device->sendGarbage(garbage) : device->breakFrames();
    device->step();
    EXPECT_TRUE(takeFrames().empty()) << garbage;
    EXPECT_TRUE(deliversAFrame()) << garbage;
  }

  // A false header swallows a true one, and with it the end of that frame.
  device->sendBytes(Bytes{6, 0, 0, 100, 0, 0});
  // The first frame never finds its end, so the end of the second closes a broken frame, and only
  // the third arrives whole.
  for (int lost = 0; lost < 2; ++lost) {
    device->step();
    EXPECT_TRUE(takeFrames().empty());
  }
  EXPECT_TRUE(deliversAFrame());
}

// Uses two commands because they see the same fault differently: a malformed answer gives the
// erase code 6 and an oversized one 80, while the register write passes over both and times out
// with 5. Each fault hits either command once, and the other must then succeed, which shows that
// nothing of the fault lingers.
TEST_F(SimulatedCamera, EachFaultGivesItsCodeAndTheNextCommandWorks) {
  using sim::Failure;
  const auto ask = [&] { return kit.bigFlashEraseVendorBlock(kFreeFlash, nullptr); };
  const auto tell = [&] { return kit.setVendorRegisterByByte(0x200, 1, nullptr); };
  const struct {
    sim::Fault fault;
    int asked, told;
  } cases[] = {
      {{.failure = Failure::noAnswer}, 5, 5},
      {{.failure = Failure::badStatus, .status = 134}, 134, 134},
      {{.failure = Failure::malformedAnswer}, 6, 5},
      {{.failure = Failure::oversizedAnswer}, 80, 5},
      {{.failure = Failure::writeError}, 65, 65},
  };
  for (const auto& c : cases) {
    device->inject(c.fault);
    EXPECT_EQ(ask(), c.asked);
    EXPECT_EQ(tell(), 0);
    device->inject(c.fault);
    EXPECT_EQ(tell(), c.told);
    EXPECT_EQ(ask(), 0);
  }

  device->setOutputFull(true);
  EXPECT_EQ(ask(), 4);
  device->setOutputFull(false);
  EXPECT_EQ(ask(), 0);

  device->inject({.failure = Failure::unplug});
  EXPECT_EQ(ask(), 2);
  // The command can return before the session is closed, so the test waits for that before
  // plugging in again. The device is then present without a session, which gives 3 instead of 2.
  ASSERT_TRUE(runUntil([&] { return !camera.sessionOpened(); }));
  device->plugIn();
  EXPECT_EQ(ask(), 3);
  ASSERT_TRUE(start());
  EXPECT_TRUE(deliversAFrame());
}

TEST_F(SimulatedCamera, AFailingFlashWriteLeavesOnlyTheChunksBeforeIt) {
  device->cutWrites(7);
  // The first nine flash writes pass and the tenth fails. At 128 bytes each, 9 * 128 = 1152 bytes
  // are stored, and the other 2402 - 1152 = 1250 still read as 0xFF.
  device->inject({.command = sim::Command::flashWrite, .skip = 9});
  const Data table = Data::copyOf(ramp(2402));
  EXPECT_EQ(camera.bigFlashWriteVendor(kFreeFlash, table, nullptr), 128);
  EXPECT_EQ(camera.bigFlashReadVendor(kFreeFlash, 2402, nullptr, false),
            Data::copyOf(join({ramp(1152), Bytes(1250, 0xFF)})));

  EXPECT_EQ(camera.bigFlashErase(kFreeFlash, nullptr), 0);
  EXPECT_EQ(camera.bigFlashWriteVendor(kFreeFlash, table, nullptr, true), 0);
  EXPECT_EQ(camera.bigFlashReadVendor(kFreeFlash, 2402, nullptr), table);
}

TEST_F(SimulatedCamera, CommandsFromSeveralThreadsGetTheirOwnAnswers) {
  inParallel(8, [&](int thread) {
    // The areas lie 0x8000 = 32,768 bytes apart and hold at most 3007 bytes, so threads never
    // touch each other's data. Length and first byte differ for each thread, and odd threads
    // expect 129 where even ones expect 0, so a swapped answer shows up in the data or the code.
    const std::uint32_t address = kFreeFlash + thread * 0x8000;
    const Data own = Data::copyOf(ramp(3000 + thread, thread * 16));
    EXPECT_EQ(camera.bigFlashWriteVendor(address, own, nullptr), 0);
    EXPECT_EQ(kit.setFilterValue(1, thread % 2 == 0 ? 1 : 1000, nullptr), thread % 2 == 0 ? 0 : 129);
    EXPECT_EQ(camera.bigFlashReadVendor(address, own.size(), nullptr, false), own);
  });
}

TEST_F(SimulatedCamera, GainAndShutterFollowTheFacade) {
  ASSERT_TRUE(start());
  for (const bool on : {false, true}) {
    EXPECT_EQ(camera.switchGainMode(on, nullptr, nullptr), 0);
    camera.takeShutterOpened(on, nullptr);
    // Asks the simulated sensor itself, not the facade, so the commands must really have reached
    // the device. The frame afterwards shows that the stream survives both changes.
    EXPECT_EQ(device->sensor().gain(), on ? sim::Gain::high : sim::Gain::low);
    EXPECT_EQ(device->sensor().isShutterOpen(), on);
    EXPECT_TRUE(deliversAFrame());
  }
}

TEST_F(SimulatedCamera, OpenStreamUnplugAndReplugInALoop) {
  settle();
  // Drops the connection that SetUp caused, so that each round finds exactly one disconnect and
  // one connect.
  recorder->events.set({});
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(deliversAFrame());
    // The plug is pulled while a frame is being read.
    device->cutReads({100});
    // The frame of 106,080 bytes is cut into reads of 100, so the unplug falls among them.
    device->step();
    device->unplug();
    // All three must be false as soon as unplug returns, before anything is settled.
    EXPECT_FALSE(TQISPCamera::streamOpened() || camera.sessionOpened() || TQISPCamera::deviceConnected());
    device->plugIn();
    // Called to settle and to throw away whatever was received; how much of the frame got through
    // does not matter here.
    takeFrames();
    ASSERT_THAT(recorder->events.with([](auto& events) { return std::exchange(events, {}); }),
                testing::ElementsAre("disconnect", "connect"));
  }
}

TEST_F(SimulatedCamera, NothingHangsOrStaysWrongWhenEverythingOverlaps) {
  const Data frame = Data::copyOf(ramp(5000));
  // The main thread and four others draw from this list at random. Opening is listed twice and so
  // comes up twice as often as any other action, which keeps a session available more of the time.
  const Task actions[] = {
      [] { TQISPCamera::openSession(nullptr); },
      [] { TQISPCamera::openSession(nullptr); },
      [] { TQISPCamera::closeSession(); },
      [] { TQISPCamera::startStream(nullptr); },
      [] { TQISPCamera::stopStream(nullptr); },
      [] { TQISPCamera::deviceConnected(); },
      [&] { device->sendFrame(frame); },
      [&] { camera.takeShutterOpened(true, nullptr); },
      [&] { camera.removeObserver(Recorder::add()); },
      [&] {
        // The read may fail because another thread closes the session or pulls the plug, so no
        // result is accepted. A result that does come must be the right serial number.
        const auto serial = camera.bigFlashReadVendor(0x42030, 16, nullptr, false);
        EXPECT_TRUE(!serial || serial->text() == device->serialNumber());
      },
      [&] {
        device->unplug();
        device->plugIn();
      },
      app::enterBackground,
      app::enterForeground,
  };
  std::minstd_rand mainDice(99);
  for (int round = 0; round < 30; ++round) {
    // The main thread's share runs in turns of its loop that nest inside each other's waits.
    for (int i = 0; i < 10; ++i) MainLoop::schedule(i * 10ms, actions[mainDice() % std::size(actions)]);
    inParallel(4, [&](int thread) {
      // Fixed seeds, a different one for each thread and round, repeat the same choices in every
      // run; only the interleaving varies.
      std::minstd_rand dice(1 + round * 4 + thread);
      for (int i = 0; i < 20; ++i) actions[dice() % std::size(actions)]();
    });
    MainLoop::runFor(1s);
    // Frames may be lost in the turmoil, but one that arrives must be complete, never cut or
    // mixed.
    for (const Data& received : takeFrames()) ASSERT_TRUE(received == frame);
    ASSERT_EQ(camera.sessionOpened(), kit.sessionIsOpened());

    // After each round the camera must work again from whatever state is left. The stream is
    // stopped before it is started because it may still be running.
    device->plugIn();
    ASSERT_EQ(TQISPCamera::openSession(nullptr), 0) << round;
    ASSERT_EQ(TQISPCamera::stopStream(nullptr), 0) << round;
    ASSERT_EQ(TQISPCamera::startStream(nullptr), 0) << round;
    device->sendFrame(frame);
    ASSERT_TRUE(takeFrames() == std::vector{frame}) << round;
  }
}

}  // namespace
}  // namespace talov7::test
