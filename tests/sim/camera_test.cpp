/*
 * Talks to a simulated camera through its accessory session, byte by byte, and checks the answers,
 * the stream of frames and the state that is left behind. The Wire fixture plugs a camera in and
 * opens a session; its helpers write one command and read one answer, while framesIn() joins the
 * packets of the stream into frames. Answers and frames arrive through the same read, so the order
 * of draining and asking matters. Frames come at a steady rate or, once setStepped(true) is
 * called, when a test asks for them.
 */
#include "talov7/sim/camera.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "harness/harness.hpp"

namespace talov7::sim {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;

// The answer has the form of a packet header without payload: byte 3 counts its own six bytes, and
// byte 2 holds the status. The tests expect 1 for a command that was carried out.
Bytes status(std::uint8_t value) {
  return {6, 0, value, 6, 0, 0};
}

// One frame joined from its packets. `id` is that of its last packet, while `broken` stays set
// once a single packet carried the error bit.
struct Frame {
  Bytes payload;
  bool id = false;
  bool broken = false;
};

/// The whole frames in a run of packets.
std::vector<Frame> framesIn(const Bytes& stream) {
  // The last element is the frame still being filled. It is dropped at the end, whether it is
  // empty or was cut off by the end of the stream.
  std::vector<Frame> frames(1);
  for (std::size_t at = 0; at < stream.size();) {
    // The length has ten bits and includes the six header bytes: 0x00 in byte 3 and 0x02 in byte 4
    // make 512, of which 506 are payload.
    const std::size_t length = stream.at(at + 3) + 256 * (stream.at(at + 4) & 3);
    // A length below 6 has to end the loop, since a length of 0 would never advance `at`. The
    // check also keeps the copy below inside the stream.
    if (stream[at] != 6 || length < 6 || length % 2 != 0 || at + length > stream.size()) {
      ADD_FAILURE() << "bad header at " << at;
      break;
    }
    Frame& frame = frames.back();
    frame.payload.insert(frame.payload.end(), stream.data() + at + 6, stream.data() + at + length);
    frame.id = (stream[at + 1] & 1) != 0;
    frame.broken |= (stream[at + 1] & 0x40) != 0;
    // Bit 7 of byte 4 marks the last packet of a frame, so the next packet starts a new one.
    if ((stream[at + 4] & 0x80) != 0) frames.emplace_back();
    at += length;
  }
  frames.pop_back();
  return frames;
}

// Every test gets its own camera with seed 42, plugged in and with an open session, but with no
// stream running and the sensor not yet configured.
class Wire : public testing::Test {
 protected:
  Wire() {
    Clock::drive();
    camera->plugIn();
    open();
  }

  // The session's callbacks count into members of this fixture, so the camera is unplugged and its
  // work settled before those members are destroyed.
  ~Wire() override {
    camera->unplug();
    test::settle();
  }

  // Replaces the session held so far. A test that still needs the old one has to keep its own
  // pointer to it.
  void open() {
    session = camera->makeSession(kProtocolString);
    session->open({[this] { ++arrivals; }, [this] { ++spaces; }});
  }

  Bytes readOnce() {
    // A failed read looks like an empty one here. Tests that must tell them apart call the session
    // directly.
    const std::size_t count = session->read(buffer).value_or(0);
    return {buffer.data(), buffer.data() + count};
  }

  Bytes readAll() {
    Bytes all;
    // Stops at the first read that brings nothing, so a camera that streams on may add more
    // afterwards.
    for (Bytes more = readOnce(); !more.empty(); more = readOnce())
      all.insert(all.end(), more.begin(), more.end());
    return all;
  }

  /// Sends the code and arguments behind their length byte.
  Bytes ask(Bytes packet) {
    // The length byte counts itself: {0xFF} goes out as {2, 0xFF}, and an empty packet as {1}.
    // Only one read follows, so whatever an earlier command or frame left unread would be taken
    // for the answer.
    packet.insert(packet.begin(), static_cast<std::uint8_t>(packet.size() + 1));
    EXPECT_EQ(session->write(packet), packet.size());
    return readOnce();
  }

  void driveLines(std::uint8_t mask, std::uint8_t levels) {
    EXPECT_EQ(ask({0x1E, 0, mask, 0, levels}), status(1));
  }

  // Brings the sensor up directly instead of through the lines and registers, so tests of the
  // stream don't depend on that sequence. A rate of 0 leaves the choice to the camera, which then
  // sends half as many frames as at 50.
  void startStream(std::uint8_t frameRate = 0) {
    camera->sensor().bringUp(Gain::high);
    EXPECT_EQ(ask({0x01, 1, 1, 4, 0, 204, frameRate}), status(1));
    EXPECT_EQ(ask({0x02, 1}), status(1));
  }

  std::atomic<int> arrivals = 0;
  std::atomic<int> spaces = 0;
  Bytes buffer = Bytes(1'024'000);
  std::shared_ptr<Camera> camera = Camera::make(42);
  std::shared_ptr<AccessorySession> session;
};

TEST_F(Wire, AnswersCommandsInTheirForms) {
  // The rows form one conversation, and their order matters. Two bytes written at address 8 come
  // back when three are read from 7, after an 0xFF that was there before. Registers 0x100 to 0x104
  // are filled by three different commands and then read by a fourth. The '4' and '2' are the last
  // two characters of the serial number in flash.
  const std::pair<Bytes, Bytes> dialogue[] = {
      {{0x01, 2, 1, 4, 0, 204, 25}, status(134)},
      {{0x01, 1, 1, 0, 0, 192, 25}, status(132)},
      {{0x01, 1, 1, 4, 0, 204, 200}, status(133)},
      {{0x03}, {0, 24, 0, 0, 1, 1, 4, 0, 204, 25, 0, 0, 0, 0, 1, 1, 4, 0, 204, 50, 0, 0, 0, 0}},
      {{0x06, 1, 0, 9}, status(1)},
      {{0x06, 12, 0, 9}, status(128)},
      {{0x07, 0x80, 0, 8, 2, 0xAB, 0xCD}, status(1)},
      {{0x07, 0x00, 0, 7, 3}, {6, 0x07, 1, 0xFF, 0xAB, 0xCD}},
      {{0x07, 0x00, 4, 0, 1}, status(129)},
      {{0x10, 1}, status(1)},
      {{0x07, 0xFF}, status(1)},
      {{0x07, 0x00, 0x6F, 0xFF, 1}, {4, 0x07, 1, 0xFF}},
      {{0x10, 0}, status(1)},
      {{0x07, 0x00, 0, 8, 1}, {4, 0x07, 1, 0xAB}},
      {{0x12, 0x01, 0x00, 7}, status(1)},
      {{0x14, 0x01, 0x01, 8, 9}, status(1)},
      {{0x1B, 0x01, 0x03, 10, 11}, status(1)},
      {{0x1C, 0x01, 0x00, 5}, {8, 0x1C, 1, 7, 8, 9, 10, 11}},
      {{0x1C, 0x01, 0x56, 4}, {7, 0x1C, 1, 42, 0, 0, 0}},
      {{0x1C, 0x01, 0x00, 0}, status(131)},
      {{0x17, 1, 2, 3, 4, 0x55, 0x66}, status(1)},
      {{0x16, 1, 2, 3, 4}, {0x55, 0x66}},
      {{0x16, 1, 0}, status(1)},
      {{0x19, 0x04, 0x20, 0x3E, 2}, {5, 0x19, 1, '4', '2'}},
      {{0x19, 0x7F, 0xFF, 0xFF, 2}, status(129)},
      {{0xFF}, {1, 0}},
      {{0x19, 0}, status(130)},
      {{0x77}, status(130)},
      {{}, status(131)},
      {{0x13, 2, 0x01, 0x00}, {6, 0x10, 0, 12, 0, 0, 0, 1, 0x01, 0x00, 0, 7}},
  };
  for (const auto& [command, answer] : dialogue)
    EXPECT_EQ(ask(command), answer) << testing::PrintToString(command);
  // The last command of the dialogue answers with two packets: first the register's address and
  // value, then this status, which needs a read of its own.
  EXPECT_EQ(readOnce(), status(1));
  EXPECT_EQ(ask({0x05}).size(), 4U + 4 * 9);
  EXPECT_EQ(ask({0x15}).size(), 112U);
  EXPECT_EQ(ask({0x17}).size(), 526U);
}

TEST_F(Wire, FlashBehavesLikeNor) {
  // Writing can only clear bits. The second write turns the 0x0F at 0x7F7FFF into 0x0F & 0xF5 =
  // 0x05, and its 0xFF leaves the 0x3C behind it unchanged.
  ask({0x18, 0x7F, 0x7F, 0xFF, 0x0F, 0x3C});
  ask({0x18, 0x7F, 0x7F, 0xFF, 0xF5, 0xFF});
  EXPECT_THAT(camera->flash().read(0x7F7FFE, 4).bytes(), ElementsAre(0xFF, 0x05, 0x3C, 0xFF));
  // Any address inside a block erases the whole block: 0x7F1234 resets the byte at 0x7F7FFF, but
  // not the one at 0x7F8000, where the next block starts.
  EXPECT_EQ(ask({0x1A, 0x7F, 0x12, 0x34}), status(1));
  EXPECT_THAT(camera->flash().read(0x7F7FFE, 4).bytes(), ElementsAre(0xFF, 0xFF, 0x3C, 0xFF));
  EXPECT_EQ(ask({0x1A, 0x80, 0, 0}), status(129));
}

TEST_F(Wire, FlashHoldsTheFactoryTablesAtTheirAddresses) {
  // Where a table lies for each gain. `swapped` tables are stored with the two bytes of every
  // 16-bit word exchanged. Some tables appear twice because flash holds them at two places.
  struct Item {
    Table table;
    std::size_t low, high;
    bool swapped;
  };
  const Item items[] = {
      {Table::deadPixels, 0x44000, 0x44000, false}, {Table::trims, 0x78000, 0x7B000, false},
      {Table::kt, 0xD1000, 0xD8000, true},          {Table::bt, 0xD2000, 0xD9000, true},
      {Table::nucT, 0xD3000, 0xDA000, true},        {Table::temperatureParameters, 0xD7000, 0xDE000, true},
      {Table::cover, 0xDF000, 0xF7000, false},      {Table::k, 0x127000, 0x16F000, false},
      {Table::kt, 0x42E000, 0x435000, true},        {Table::bt, 0x42F000, 0x436000, true},
      {Table::nucT, 0x430000, 0x437000, true},      {Table::temperatureParameters, 0x434000, 0x43B000, true},
  };
  for (const Item& item : items) {
    for (const Gain gain : {Gain::low, Gain::high}) {
      const std::size_t address = gain == Gain::low ? item.low : item.high;
      const Data table = camera->sensor().factoryTable(item.table, gain);
      const Data stored = camera->flash().read(address, table.size());
      for (std::size_t i = 0; i < table.size(); ++i) {
        // i ^ 1 exchanges neighbours: 0 with 1, 2 with 3.
        ASSERT_EQ(stored.bytes()[item.swapped ? i ^ 1 : i], table.bytes()[i]) << std::hex << address + i;
      }
    }
  }
  const Data packed = camera->sensor().factoryTable(Table::offsetCodes, Gain::high);
  const Data rows = camera->flash().read(0xB5000, 55752);
  for (std::size_t i = 0; i < packed.size(); ++i) {
    // The table packs two 4-bit codes into a byte, 130 bytes a row, while flash gives each code
    // its own byte and each row 276. Packed byte 131 is in row 1, column 1, so its codes are at
    // 276 + 2 = 278 and 279.
    const auto pair = rows.bytes().subspan(i / 130 * 276 + i % 130 * 2);
    ASSERT_EQ(pair[0] | pair[1] << 4, packed.bytes()[i]) << i;
  }
  EXPECT_EQ(camera->flash().read(0x42030, 16).text(), camera->serialNumber());
  EXPECT_THAT(std::string(camera->flash().read(0x42000, 48).text()),
              testing::StartsWith(camera->partNumber()));
}

TEST_F(Wire, FramesNeedPowerAReleasedResetAndTheRegisters) {
  // The gain must stay unset until the last of the three registers is written, and the integration
  // value decides it: 55 gives low gain, 32 high.
  const auto configure = [&](std::uint8_t integration) {
    ask({0x12, 0, 34, 1});
    ask({0x12, 0, 8, integration});
    EXPECT_FALSE(camera->sensor().gain());
    ask({0x12, 0x01, 0x10, 128});
  };
  camera->setStepped(true);
  ask({0x02, 1});
  configure(32);
  // Registers written before the lines are set don't count, so configure() has to run again after
  // the reset line is raised.
  EXPECT_TRUE(camera->step().empty());
  driveLines(0x80, 0);
  EXPECT_TRUE(camera->step().empty());
  driveLines(0x20, 0x20);
  configure(55);
  EXPECT_EQ(camera->sensor().gain(), Gain::low);
  EXPECT_EQ(camera->step().size(), 106080U);
  // Takes the frame off the stream; otherwise the next ask() would read it instead of its answer.
  readAll();

  // A pulse on the reset line clears the registers: no frame comes until they are written again.
  driveLines(0x20, 0);
  driveLines(0x20, 0x20);
  EXPECT_TRUE(camera->step().empty());
  configure(32);
  EXPECT_EQ(camera->sensor().gain(), Gain::high);

  // A pulse on either line moves the shutter, and it stays there after the line falls: 0x10 closes
  // it, 0x40 opens it.
  for (const std::uint8_t coil : {0x10, 0x40}) {
    driveLines(coil, coil);
    driveLines(coil, 0);
    EXPECT_EQ(camera->sensor().isShutterOpen(), coil == 0x40);
  }
}

TEST_F(Wire, PacketsCarryTheFramesHoweverTheReadsAreCut) {
  camera->setStepped(true);
  startStream();
  // Set only after the stream has started, because ask() expects its answer whole in a single
  // read.
  camera->cutReads({1, 5, 0, 1021, 70000});
  const Data first = camera->step();
  // Spoils only the next frame, which is why just the second of the three is expected to be
  // broken.
  camera->breakFrames();
  camera->step();
  const Data own = Data::copyOf(Bytes{1, 2, 3, 4});
  ASSERT_TRUE(camera->sendFrame(own));
  Bytes stream = readOnce();
  EXPECT_EQ(stream.size(), 1U);
  for (const std::uint8_t byte : readAll()) stream.push_back(byte);

  const std::vector<Frame> frames = framesIn(stream);
  ASSERT_EQ(frames.size(), 3U);
  EXPECT_TRUE(Data::copyOf(frames[0].payload) == first);
  EXPECT_TRUE(Data::copyOf(frames[2].payload) == own);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The id bit alternates from frame to frame: 0, 1, 0.
    EXPECT_EQ(frames[i].id, i == 1);
    EXPECT_EQ(frames[i].broken, i == 1);
  }
}

TEST_F(Wire, MirrorAndFlipTurnThePictureOnly) {
  camera->setStepped(true);
  // Without noise, samples of two different frames can be compared exactly.
  camera->sensor().setNoise(0, 0);
  camera->sensor().setScene(room());
  startStream();
  const Data plain = camera->step();
  ask({0x08, 1});
  ask({0x08, 2});
  const Data turned = camera->step();
  // Both turns together move the picture's first pixel, column 2 of row 8, to its opposite corner,
  // column 257 of row 199.
  EXPECT_EQ(turned.samples()[8 * 260 + 2], plain.samples()[199 * 260 + 257]);
  // This sample is in row 202, below the picture, and holds the focal plane's temperature reading.
  // A reader finds it by its fixed index, so it must not move.
  EXPECT_EQ(turned.samples()[52524], plain.samples()[52524]);
}

TEST_F(Wire, PacesFramesAtTheFrameRateAndRestsWhenStopped) {
  camera->sensor().setScene(Scene());
  for (const auto& [asked, expected] : {std::pair{0, 5U}, {50, 10U}}) {
    startStream(asked);
    std::size_t frames = 0;
    // 210 ms hold five whole periods of 40 ms or ten of 20 ms. Draining after each 70 ms keeps the
    // camera from dropping frames for want of space.
    for (int i = 0; i < 3; ++i) {
      Clock::sleep(70ms);
      frames += framesIn(readAll()).size();
    }
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(ask({0x02, 0}), status(1));
    const int before = arrivals;
    Clock::sleep(1s);
    EXPECT_EQ(arrivals, before);
  }
}

TEST_F(Wire, SteppingHoldsBackEvenTheFrameBeingExposed) {
  // The callback stretches the making of a frame by 20 ms. With a frame every 40 ms, the switch to
  // stepping at 50 ms falls into the first one.
  camera->sensor().setScene(Scene(), [](double, Scene&) { Clock::sleep(20ms); });
  startStream();
  Clock::sleep(50ms);
  camera->setStepped(true);
  Clock::sleep(1s);
  EXPECT_EQ(camera->framesSent(), 0U);
}

TEST_F(Wire, AReaderThatStallsLosesWholeFramesAndStillGetsCleanAnswers) {
  startStream();
  // About 250 frames fall due while nobody reads. The few that fit are kept whole and the rest are
  // dropped whole, so the count of frames read equals framesSent().
  Clock::sleep(10'010ms);
  EXPECT_LT(camera->framesSent(), 12U);
  EXPECT_EQ(framesIn(readAll()).size(), camera->framesSent());
  Clock::sleep(100ms);
  // New frames had 100 ms to queue up, yet the answer stands alone in its read, and the command
  // also ends the stream.
  EXPECT_THAT(ask({0xFF}), ElementsAre(1, 0));
  EXPECT_FALSE(camera->isStreaming());
}

TEST_F(Wire, AFaultStrikesTheChosenCommandsWithoutCarryingThemOut) {
  // Lets one flash write pass and fails the next two. The 0xFF commands in between don't use up
  // the fault, since it names a single command.
  camera->inject({.command = Command::flashWrite, .skip = 1, .count = 2, .status = 129});
  std::vector<int> statuses;
  for (std::uint8_t address = 0; address < 4; ++address) {
    ask({0xFF});
    statuses.push_back(ask({0x18, 0, 0, address, 0}).at(2));
  }
  EXPECT_THAT(statuses, ElementsAre(1, 129, 129, 1));
  // The refused writes left bytes 1 and 2 erased.
  EXPECT_THAT(camera->flash().read(0, 4).bytes(), ElementsAre(0, 0xFF, 0xFF, 0));
  EXPECT_EQ(camera->commandCount(Command::flashWrite), 4U);
  // Taking the commands empties the log, so the second call finds nothing.
  EXPECT_EQ(camera->takeCommands().back().address(), 3U);
  EXPECT_THAT(camera->takeCommands(), IsEmpty());

  // The address narrows the fault to register 0x110; 0x111 still answers. It lasts until
  // clearFaults().
  camera->inject({.failure = Failure::noAnswer, .address = 0x110, .count = Fault::kAlways});
  EXPECT_EQ(ask({0x12, 0x01, 0x11, 1}), status(1));
  EXPECT_THAT(ask({0x12, 0x01, 0x10, 1}), IsEmpty());
  camera->clearFaults();
  camera->inject({.failure = Failure::malformedAnswer});
  EXPECT_NE(ask({0x10, 0}).at(0), 6);
  camera->inject({.failure = Failure::oversizedAnswer});
  EXPECT_GT(ask({0x15}).size(), 8192U);
  camera->inject({.failure = Failure::writeError});
  EXPECT_FALSE(session->write(Bytes{2, 0xFF}));
  camera->sendGarbage(5000);
  // The garbage contains no 6, so none of its bytes can pass for the start of a packet.
  EXPECT_THAT(readOnce(), testing::AllOf(testing::SizeIs(5000), testing::Each(testing::Ne(6))));
  EXPECT_EQ(ask({0x12, 0x01, 0x10, 1}), status(1));
}

TEST_F(Wire, AFullOrNarrowOutputStreamTakesLess) {
  const Bytes packet{3, 0x10, 0};
  camera->setOutputFull(true);
  // A full stream takes 0 bytes, which is not a failure; the callback reports once there is space
  // again.
  EXPECT_EQ(session->write(packet), 0U);
  camera->setOutputFull(false);
  EXPECT_EQ(spaces, 1);
  camera->cutWrites(2);
  // The camera has two of three bytes and must wait for the third before it answers.
  EXPECT_EQ(session->write(packet), 2U);
  EXPECT_THAT(readOnce(), IsEmpty());
  EXPECT_EQ(session->write(std::span(packet).last(1)), 1U);
  EXPECT_EQ(readOnce(), status(1));
}

TEST_F(Wire, UnpluggingBreaksTheSessionAndKeepsOnlyFlashAndShutter) {
  driveLines(0x10, 0x10);
  ask({0x18, 0, 0, 0, 0x12});
  startStream();
  camera->inject({.failure = Failure::unplug});
  // The fault pulls the plug when this command arrives.
  ask({0x02, 0});
  test::settle();
  EXPECT_THAT(accessories::connected(), IsEmpty());
  EXPECT_FALSE(session->read(buffer));
  EXPECT_FALSE(camera->makeSession(kProtocolString));

  // open() overwrites `session`, so this copy keeps the old one alive to show that closing it
  // doesn't disturb its successor.
  const auto broken = session;
  camera->plugIn();
  open();
  broken->close();
  EXPECT_FALSE(broken->write(Bytes{2, 0xFF}));
  EXPECT_FALSE(camera->isStreaming());
  EXPECT_FALSE(camera->sensor().gain());
  EXPECT_FALSE(camera->sensor().isShutterOpen());
  EXPECT_THAT(ask({0x19, 0, 0, 0, 1}), ElementsAre(4, 0x19, 1, 0x12));
}

TEST_F(Wire, MayBeSteeredFromSeveralThreadsWhileItStreams) {
  startStream();
  // One thread reads, one steps, one changes the scene and one ages the sensor. The scene's
  // callback itself calls into the sensor, which would hang if the sensor held a plain lock around
  // it.
  test::inParallel(4, [&](int thread) {
    for (int i = 0; i < 6; ++i) {
      Clock::sleep(40ms);
      if (thread == 0) readAll();
      if (thread == 1) camera->step();
      if (thread == 2)
        camera->sensor().setScene(room(), [&](double, Scene&) { camera->sensor().setNoise(1, 1); });
      if (thread == 3) camera->sensor().age({.gain = 1.01});
    }
  });
  // Six frames from step() and at least five that fell due during the 240 ms.
  EXPECT_GE(camera->framesSent(), 11U);
}

}  // namespace
}  // namespace talov7::sim
