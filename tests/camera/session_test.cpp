/*
 * Tests opening, using and closing a session against an accessory whose answers and write room the
 * test scripts. Most tests use the fixture, which starts with the camera connected, the session
 * open and the opening packets already taken. Time is driven, so waits are compared exactly, and
 * events in the middle of a blocking call are scheduled on the main loop beforehand. Results are
 * the numeric codes of the controller, 0 being success.
 */
#include "camera/recorder.hpp"
#include "camera/scripted_accessory.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Session = ScriptedSession;

// The packet that switches the stream off; the closing test expects it as the last one sent.
const Bytes kStreamOff = {3, 0x02, 0};

// Walks through the obstacles in order: no protocol string (17), no accessory (16), only an
// accessory with another protocol (18), and a camera that gives no session (64). It skips the
// fixture because that would already have connected and opened everything.
TEST(Opening, SaysWhatIsMissing) {
  Clock::drive();
  auto& kit = QVCameraController::sharedController();
  EXPECT_EQ(kit.openSession(nullptr), 17);
  kit.setupAccessoryProtocolString(kCameraProtocolString);
  EXPECT_EQ(kit.openSession(nullptr), 16);

  const auto other = std::make_shared<ScriptedAccessory>();
  other->protocol = "com.example.keyboard";
  accessories::connect(other);
  EXPECT_EQ(kit.openSession(nullptr), 18);
  EXPECT_EQ(kit.setFlip(nullptr), 2);

  const auto accessory = std::make_shared<ScriptedAccessory>();
  accessory->givesSessions = false;
  accessories::connect(accessory);
  EXPECT_EQ(kit.openSession(nullptr), 64);
  EXPECT_EQ(kit.setFlip(nullptr), 3);

  accessory->givesSessions = true;
  // All four callers succeed, yet only two packets go out in total, so simultaneous calls must
  // share one opening instead of each sending its own commands.
  inParallel(4, [&](int) { EXPECT_EQ(kit.openSession(nullptr), 0); });
  EXPECT_EQ(accessory->takePackets().size(), 2u);
}

TEST_F(Session, ACommandEndsWithItsAnswerOrAfterThreeSecondsAndTheMainLoopTurnsMeanwhile) {
  accessory->script({kSilence, kSilence});
  // The command blocks this thread, so the answer can arrive at 1234 us only if the wait itself
  // turns the main loop. The second silence has nothing scheduled and runs into the 3 s limit with
  // code 5.
  MainLoop::schedule(1234us, [&] { accessory->send(ack()); });
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(kit.setFlip(nullptr), 0); }), 1234us);
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(kit.setFlip(nullptr), 5); }), 3s);
}

// No room for 3 s gives code 4, while a write that fails outright gives 65 without any wait. With
// room for 2 bytes the 5-byte packet goes out as 2, 2 and 1. The single packet taken afterwards
// also shows that the flip that timed out left no bytes behind.
TEST_F(Session, AWriteWaitsForRoomAndGoesOnInPieces) {
  accessory->setRoom(0);
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(kit.setFlip(nullptr), 4); }), 3s);
  MainLoop::schedule(2s, [&] { accessory->setRoom(2); });
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(kit.setVendorRegisterByByte(0x102, 3, nullptr), 0); }), 2s);
  EXPECT_THAT(accessory->takePackets(), ElementsAre(Bytes{5, 0x12, 1, 2, 3}));
  accessory->setRoom(std::nullopt);
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(kit.setFlip(nullptr), 65); }), 0s);
}

TEST_F(Session, ALateAnswerHarmsNoLaterCommandOrFrame) {
  const auto recorder = Recorder::add();
  // The last two look like the start of a packet.
  const Bytes lateAnswers[] = {
      readBlock(ramp(128)), statusBlock(), ack(128), {6, 1}, readBlock({0xFE, 3, 0})};
  // Each answer arrives after its own command has given up with code 5. It is then followed either
  // by an acknowledged command or directly by a read, since the two wait for different kinds of
  // answer. The final block, 6, 0, 1, 0xFE, 3, 0, would pass for the header of a packet of 0x03FE
  // = 1022 bytes and could swallow what follows.
  for (const Bytes& late : lateAnswers) {
    for (const bool acknowledgedFirst : {true, false}) {
      SCOPED_TRACE(stringFromBuffer(late));
      accessory->script({kSilence});
      ASSERT_EQ(kit.spiErase(nullptr), 5);
      accessory->send(late);
      EXPECT_EQ(acknowledgedFirst ? kit.setFlip(nullptr) : 0, 0);
      EXPECT_EQ(kit.spiRead(9, 2, nullptr), Data::copyOf(ramp(2, 9)));
      EXPECT_EQ(kit.setFlip(nullptr), 0);
    }
  }
  // A frame sent at the end shows that none of the late bytes are still waiting in front of the
  // stream.
  ASSERT_EQ(TQISPCamera::startStream(nullptr), 0);
  accessory->send(packet(ramp(4), {.end = true}));
  settle();
  EXPECT_THAT(recorder->frames.get(), ElementsAre(Data::copyOf(ramp(4))));
}

// A success arrives at 1 s, but the command's bytes leave only at 2 s, so it cannot be the answer.
// The scripted answers carry 129 and 130 to tell them apart: if the early success counted, the
// result would be 0. Both kinds of answer are tried, an ack for the flip and a status block for
// the erase.
TEST_F(Session, NothingAnswersACommandThatIsStillWaitingForRoom) {
  const auto stallUntilAfter = [&](const Bytes& late) {
    accessory->setRoom(0);
    MainLoop::schedule(1s, [&, late] { accessory->send(late); });
    MainLoop::schedule(2s, [&] { accessory->setRoom(2); });
  };
  accessory->script({ack(129), statusBlock(130)});
  stallUntilAfter(ack());
  EXPECT_EQ(kit.setFlip(nullptr), 129);
  stallUntilAfter(statusBlock());
  EXPECT_EQ(kit.spiErase(nullptr), 130);
  EXPECT_THAT(accessory->takePackets(), ElementsAre(Bytes{3, 0x08, 2}, Bytes{3, 0x07, 0xFF}));
}

TEST_F(Session, HalfAPacketDoesNotReachIntoTheNextSession) {
  const auto recorder = Recorder::add();
  // The first rest stops inside a header; the second has a whole header announcing 100 bytes but
  // only 2 of the 94 that should follow. Kept across the reconnect, either would eat the answer to
  // the flip. The 8-byte packet before it leaves a frame open, which must not turn up later
  // either.
  for (const Bytes& rest : {Bytes{6, 0, 0}, Bytes{6, 0, 0, 100, 0, 0, 1, 2}}) {
    ASSERT_EQ(TQISPCamera::startStream(nullptr), 0);
    accessory->send(join({packet(ramp(4), {.end = true}), packet(ramp(8)), rest}));
    settle();
    accessories::disconnect(accessory);
    accessories::connect(accessory);
    ASSERT_EQ(TQISPCamera::openSession(nullptr), 0);
    EXPECT_EQ(kit.setFlip(nullptr), 0);
  }
  EXPECT_EQ(recorder->frames.get(), std::vector(2, Data::copyOf(ramp(4))));
}

// The first command is waiting for its answer and the second for room to write. Both return at
// 1050 ms instead of 3 s, with code 3 when the session is closed and 2 when the camera is gone.
TEST_F(Session, ClosingOrUnpluggingEndsAWaitingCommandAtOnce) {
  accessory->script({kSilence});
  MainLoop::schedule(1s, [&] { kit.closeSession(); });
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(kit.spiErase(nullptr), 3); }), 1050ms);

  ASSERT_EQ(kit.openSession(nullptr), 0);
  accessory->setRoom(0);
  MainLoop::schedule(1s, [&] { accessories::disconnect(accessory); });
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(kit.spiErase(nullptr), 2); }), 1050ms);
  EXPECT_FALSE(kit.sessionIsOpened());
}

TEST_F(Session, ClosingStopsAStreamThatIsOrMayBeRunning) {
  ASSERT_EQ(TQISPCamera::startStream(nullptr), 0);
  EXPECT_EQ(timeOf([&] { kit.closeSession(); }), 100ms);
  EXPECT_EQ(accessory->takePackets().back(), kStreamOff);

  ASSERT_EQ(kit.openSession(nullptr), 0);
  // The second command of the start goes unanswered, so the start reports 5 although the stream
  // may be running. Closing must therefore send the off packet here as well.
  accessory->script({statusBlock(), kSilence});
  ASSERT_EQ(TQISPCamera::startStream(nullptr), 5);
  kit.closeSession();
  EXPECT_EQ(accessory->takePackets().back(), kStreamOff);
}

// Unplugging an unrelated accessory closes the session too, but the camera still counts as
// connected and observers hear nothing.
TEST_F(Session, AnyUnplugClosesItButOnlyTheCamerasIsAnnounced) {
  const auto recorder = Recorder::add();
  const auto other = std::make_shared<ScriptedAccessory>();
  other->protocol = "com.example.keyboard";
  accessories::connect(other);
  accessories::disconnect(other);
  settle();
  EXPECT_FALSE(kit.sessionIsOpened());
  EXPECT_TRUE(kit.isConnected());
  EXPECT_THAT(recorder->events.get(), IsEmpty());
}

TEST_F(Session, AReplugInTheMiddleOfAnUnplugIsAnnouncedAfterIt) {
  const auto recorder = Recorder::add();
  // The reconnect comes due 10 ms after the unplug begins. Observers must still hear the
  // disconnect first, and the rest of the unplug must not close the session opened here.
  MainLoop::schedule(10ms, [&] {
    accessories::connect(accessory);
    EXPECT_EQ(TQISPCamera::openSession(nullptr), 0);
  });
  accessories::disconnect(accessory);
  settle();
  EXPECT_THAT(recorder->events.get(), ElementsAre("disconnect", "connect"));
  EXPECT_TRUE(camera.sessionOpened());
  EXPECT_EQ(kit.setFlip(nullptr), 0);
}

}  // namespace
}  // namespace talov7::test
