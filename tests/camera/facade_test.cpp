/*
 * Tests the camera facade on top of the kit, again by the packets that reach a scripted accessory.
 * Expected traffic is put together from small builders for pin writes, register writes and the
 * whole sensor bring-up, so a change to the start-up order has to be made in bringUp. Beyond
 * packets, the tests follow the stream, session and shutter flags, error domains, background
 * changes and the messages to observers. Several tests depend on the state left by their earlier
 * steps, so the steps cannot be reordered.
 */
#include "camera/recorder.hpp"
#include "camera/scripted_accessory.hpp"
#include "talov7/camera/gain_tables.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Facade = ScriptedSession;
using Packets = std::vector<Bytes>;

// The same mode as in the command tests: 1, 4 stands for 260 and 0, 204 for 204.
const Bytes kStreamFormat = {8, 0x01, 1, 1, 4, 0, 204, 25};
const Bytes kStreamOn = {3, 0x02, 1};
const Bytes kStreamOff = {3, 0x02, 0};

Bytes gpio(std::uint8_t mask, std::uint8_t value) {
  return {6, 0x1E, 0, mask, 0, value};
}

// The address is split high byte first: 284 is 0x11C and becomes 1, 28.
Bytes write(std::uint16_t address, std::uint8_t value) {
  return {5, 0x12, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), value};
}

Packets concatenate(std::initializer_list<Packets> parts) {
  Packets all;
  for (const Packets& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The order is part of the expectation: two pins, four start-up registers, the gain table, the
// optional trims and three closing registers. A failed bring-up stops somewhere along this list.
Packets bringUp(bool high, const Packets& trims = {}) {
  Packets gain;
  for (const auto& entry : high ? kw_high_gc_v7_Setting : kw_low_gc_v7_Setting) {
    gain.push_back(write(entry.address, entry.value));
  }
  return concatenate(
      {{gpio(0x80, 0), gpio(0x20, 0x20), write(36, 24), write(35, 175), write(34, 0), write(34, 1)},
       gain,
       trims,
       {write(284, 1), write(285, 6), write(272, 128)}});
}

TEST(GainTables, DifferInFourteenValues) {
  std::vector<int> entries;
  for (int i = 0; i < 122; ++i) {
    // Entries are counted from 1, so the difference listed as 60 is element 59 of the arrays,
    // which is looked at below.
    if (kw_high_gc_v7_Setting[i] != kw_low_gc_v7_Setting[i]) entries.push_back(i + 1);
  }
  EXPECT_THAT(entries, ElementsAre(3, 4, 8, 9, 11, 13, 28, 36, 58, 59, 60, 61, 72, 73));
  EXPECT_EQ(kw_low_gc_v7_Setting[59], (SensorRegisterSetting{54, 78}));
  EXPECT_EQ(kw_high_gc_v7_Setting[121], (SensorRegisterSetting{290, 204}));
}

TEST_F(Facade, BringUpWritesTheTrimsOnlyFromAWholeFactoryFile) {
  const Path path = scratchDirectory() / "smartData.bin";
  camera.setH_smartDataPath(path);
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(TQISPCamera::setCameraFWConfiger(&error), 0); }), 46ms);
  EXPECT_EQ(accessory->takePackets(), bringUp(true));

  // The file is one byte too short for the trim at offset 31. Its 0xFF bytes would show up as
  // extra writes if it were used.
  ASSERT_TRUE(files::replace(path, Bytes(31, 0xFF)));
  TQISPCamera::setCameraFWConfiger(&error);
  EXPECT_EQ(accessory->takePackets(), bringUp(true));

  // Bit 7 of 0x80 below the low five bits of 0xF2 makes 0b100101.
  ASSERT_TRUE(files::replace(path, join({Bytes(28), {0x80, 0xF2, 0, 69}, Bytes(224)})));
  ConsoleCapture console;
  TQISPCamera::setCameraFWConfiger(&error);
  EXPECT_EQ(accessory->takePackets(), bringUp(true, {write(27, 37), write(33, 69)}));
  EXPECT_THAT(console.take(),
              testing::HasSubstr("register write address = 21 , value = 45\nadg_gain = 37\nldo_trim = 69\n"));

  // Two lines, four start-up registers and the table come before the first trim.
  std::vector<Bytes> answers(2 + 4 + 122, ack());
  answers.push_back(ack(128));
  accessory->script(answers);
  EXPECT_EQ(TQISPCamera::setCameraFWConfiger(&error), 128);
}

TEST_F(Facade, AGainSwitchRunsToItsEndAndReportsAFailedBringUp) {
  const Packets powerDown = {kStreamOff, gpio(0x20, 0), gpio(0x80, 0x80)};
  // Stands in for the host's own register writes; its flip packet marks where the block runs,
  // after the bring-up and before the stream starts.
  const auto writeOOC = [&] { kit.setFlip(nullptr); };
  EXPECT_EQ(camera.switchGainMode(false, writeOOC, &error), 0);
  EXPECT_EQ(accessory->takePackets(),
            concatenate({powerDown, bringUp(false), {{3, 0x08, 2}, kStreamFormat, kStreamOn}}));
  EXPECT_FALSE(TQISPCamera::gainStatus());

  // Three answers cover the power-down and two the pins, so the sixth fails the first register
  // write. The rest of the bring-up is dropped, but the stream is started again and 128 is
  // reported. The block may be null.
  accessory->script({ack(), ack(), ack(), ack(), ack(), ack(128)});
  EXPECT_EQ(camera.switchGainMode(true, nullptr, &error), 128);
  EXPECT_EQ(error.value().code, 128);
  EXPECT_EQ(
      accessory->takePackets(),
      concatenate({powerDown, {gpio(0x80, 0), gpio(0x20, 0x20), write(36, 24), kStreamFormat, kStreamOn}}));
}

TEST_F(Facade, TheShutterPulseIsAlwaysEndedAndFailsWithEitherWrite) {
  EXPECT_FALSE(TQISPCamera::shutterOpened());
  std::vector<int> codes;
  const auto completion = [&](int code, const std::optional<Error>&) { codes.push_back(code); };
  // The first pulse fails at its start and the second at its end. Both still send their closing
  // write, both report the failure, and the shutter flag follows the request all the same.
  accessory->script({ack(128), ack(), ack(), ack(129)});
  ConsoleCapture console;
  camera.takeShutterOpened(true, completion);
  EXPECT_TRUE(TQISPCamera::shutterOpened());
  EXPECT_THAT(console.take(),
              testing::EndsWith("set value 64 end<=======\n==========>快门打开用时 0.04s<=======\n"));
  camera.takeShutterOpened(false, completion);
  EXPECT_FALSE(TQISPCamera::shutterOpened());
  EXPECT_THAT(codes, ElementsAre(128, 129));
  EXPECT_THAT(accessory->takePackets(),
              ElementsAre(gpio(0x40, 0x40), gpio(0x40, 0), gpio(0x10, 0x10), gpio(0x10, 0)));
}

TEST_F(Facade, FlashTransfersGoInChunksByTheCamerasOwnAddresses) {
  EXPECT_EQ(camera.bigFlashWriteVendor(0x1000, Data::copyOf(ramp(256)), &error), 0);
  // With the last argument true, bytes are swapped in pairs: 0, 1, 2 is sent as 1, 0, 2, the odd
  // last byte staying in place. Writing leaves the order alone by default, whereas reading swaps
  // by default, as the last check here shows.
  EXPECT_EQ(camera.bigFlashWriteVendor(0xD1000, Data::copyOf(ramp(3)), &error, true), 0);
  // Empty data counts as success and sends no packet.
  EXPECT_EQ(camera.bigFlashWriteVendor(0xD1000, Data(), &error), 0);
  EXPECT_EQ(camera.bigFlashErase(0xD0000, &error), 0);
  EXPECT_THAT(accessory->takePackets(),
              ElementsAre(join({{133, 0x18, 0, 0x10, 0}, ramp(128)}),
                          join({{133, 0x18, 0, 0x10, 0x80}, ramp(128, 128)}),
                          Bytes{8, 0x18, 0x0D, 0x10, 0, 1, 0, 2}, Bytes{5, 0x1A, 0x0D, 0, 0}));

  EXPECT_EQ(camera.bigFlashReadVendor(0x42000, 1000, &error, false), Data::copyOf(ramp(1000)));
  // 1000 is 7 * 128 + 104, so the last read asks for 104 bytes at 0x42000 + 0x380 = 0x42380.
  EXPECT_EQ(accessory->takePackets().back(), (Bytes{6, 0x19, 0x04, 0x23, 0x80, 104}));
  EXPECT_EQ(camera.bigFlashReadVendor(0x42000, 3, &error), Data::copyOf(Bytes{1, 0, 2}));
}

TEST_F(Facade, AFlashTransferStopsAtItsFirstFailure) {
  accessory->script({statusBlock(), statusBlock(128)});
  // 2402 bytes would need 19 chunks; the failure of the second ends the transfer.
  EXPECT_EQ(camera.bigFlashWriteVendor(0, Data::copyOf(ramp(2402)), &error), 128);
  EXPECT_EQ(error.value().domain, QVCameraErrorDomain);
  EXPECT_EQ(accessory->takePackets().size(), 2u);

  // A refused chunk and one that is a byte short lead to the same error, and the good first chunk
  // is not handed out.
  for (const Bytes& refusedOrShort : {Bytes{3, 0, 128}, readBlock(ramp(127))}) {
    error.reset();
    accessory->script({readBlock(ramp(128)), refusedOrShort});
    EXPECT_FALSE(camera.bigFlashReadVendor(0, 1000, &error));
    EXPECT_EQ(error, (Error{"flash read data invalid", -1010}));
    EXPECT_EQ(accessory->takePackets().size(), 2u);
  }
}

TEST_F(Facade, TheFlagsFollowTheResultsAndErrorsMoveToTheHostsDomain) {
  app::setInfo({.bundleIdentifier = "com.example.host"});
  accessory->script({statusBlock(132), kSilence});
  EXPECT_EQ(TQISPCamera::startStream(&error), 132);
  EXPECT_EQ(error.value().domain, "com.example.host");
  EXPECT_EQ(error->localizedDescription(), "Failed size !!! (error 132)");
  EXPECT_FALSE(TQISPCamera::streamOpened());

  EXPECT_EQ(TQISPCamera::stopStream(&error), 5);
  // The flag follows the result of the call: a stop that fails counts as still open, even though
  // the start before it had failed and the kit itself no longer streams.
  EXPECT_TRUE(TQISPCamera::streamOpened());
  EXPECT_FALSE(kit.isStreaming());
  EXPECT_EQ(TQISPCamera::closeSession(), 0);
  EXPECT_FALSE(TQISPCamera::streamOpened() || camera.sessionOpened());
}

TEST_F(Facade, AStopThatAnUnplugInterruptsLeavesTheFlagsClear) {
  ASSERT_EQ(TQISPCamera::startStream(nullptr), 0);
  accessory->script({kSilence});
  // The disconnect comes while stopStream is waiting for an answer that will not arrive, so the
  // result is 2 and not the 5 of an unanswered stop.
  MainLoop::schedule(1s, [&] { accessories::disconnect(accessory); });
  EXPECT_EQ(TQISPCamera::stopStream(nullptr), 2);
  EXPECT_FALSE(TQISPCamera::streamOpened() || camera.sessionOpened());
}

TEST_F(Facade, TheForegroundRestoresWhatTheBackgroundClosed) {
  const Packets reopening = {{2, 0x03}, {2, 0x05}};
  camera.setEnterForegrourdOOCWriteBlock([&] { kit.setFlip(nullptr); });
  app::enterBackground();
  EXPECT_FALSE(TQISPCamera::sessionOpend());
  app::enterForeground();
  // No stream was running, so returning reopens the session without a bring-up and without calling
  // the block.
  EXPECT_EQ(accessory->takePackets(), reopening);

  ASSERT_EQ(TQISPCamera::startStream(nullptr), 0);
  accessory->takePackets();
  app::enterBackground();
  // The repeated calls must change nothing: one stop packet and one restart are expected below.
  app::enterBackground();
  EXPECT_FALSE(TQISPCamera::streamOpened());
  app::enterForeground();
  app::enterForeground();
  EXPECT_EQ(accessory->takePackets(),
            concatenate({{kStreamOff}, reopening, bringUp(true), {{3, 0x08, 2}, kStreamFormat, kStreamOn}}));
  EXPECT_TRUE(TQISPCamera::streamOpened());

  // With this background mode the session and stream are left running, so no packet is sent, but
  // observers still hear of both changes.
  app::setInfo({.backgroundModes = {"external-accessory"}});
  const auto recorder = Recorder::add();
  app::enterBackground();
  app::enterForeground();
  settle();
  EXPECT_THAT(accessory->takePackets(), IsEmpty());
  EXPECT_THAT(recorder->events.get(), ElementsAre("background", "foreground"));
}

TEST_F(Facade, AReturnInTheMiddleOfGoingToTheBackgroundEndsStreaming) {
  const auto recorder = Recorder::add();
  ASSERT_EQ(TQISPCamera::startStream(nullptr), 0);
  // Falls into the time that enterBackground spends on closing. The return must not be lost: the
  // stream runs in the end, and observers get the two events in order.
  MainLoop::schedule(10ms, app::enterForeground);
  app::enterBackground();
  settle();
  EXPECT_TRUE(TQISPCamera::streamOpened() && kit.isStreaming());
  EXPECT_THAT(recorder->events.get(), ElementsAre("background", "foreground"));
}

TEST_F(Facade, AnObserverIsKeptOnceAndMayChangeTheListFromInsideAMessage) {
  struct Remover : TQISPImageHandleInterface {
    void didReceiveDisconnectNotification() override {
      EXPECT_EQ(Queue::currentLabel(), "TQISPSerialQueue");
      EXPECT_FALSE(TQISPCamera::camera().sessionOpened());
      // The remover was added first, so it takes the victim off the list before the message
      // reaches it, while that list is being gone through.
      TQISPCamera::camera().removeObserver(victim);
    }
    TQISPCamera::Observer victim;
  };
  const auto remover = std::make_shared<Remover>();
  camera.addObserver(remover);
  const auto removed = Recorder::add();
  const auto kept = Recorder::add();
  // `kept` is added a second time, yet it must receive a single disconnect. It also misses the
  // connect, because all observers are removed before that.
  camera.addObserver(kept);
  remover->victim = removed;

  accessories::disconnect(accessory);
  camera.removeAllObservers();
  accessories::connect(accessory);
  settle();
  EXPECT_THAT(removed->events.get(), IsEmpty());
  EXPECT_THAT(kept->events.get(), ElementsAre("disconnect"));
}

TEST(SerialQueue, RunsABlockAtOnceOnAnyQueueOfItsClass) {
  const TQISPSerialQueue first;
  const TQISPSerialQueue second(Queue::serial("wrapped"));
  std::vector<std::string> labels;
  const auto note = [&] { labels.push_back(Queue::currentLabel()); };
  second.scheduleBlock([&] {
    // Already on a queue of the class, though a different one, the block runs at once: its label
    // is "wrapped" and comes before "after".
    first.scheduleBlock(note);
    labels.emplace_back("after");
  });
  // An empty block on the serial queue waits for the scheduled one, so the last label cannot
  // overtake the first two.
  second.performBlock([] {});
  first.performBlock(note);
  EXPECT_THAT(labels, ElementsAre("wrapped", "after", "TQISPSerialQueue"));
}

}  // namespace
}  // namespace talov7::test
