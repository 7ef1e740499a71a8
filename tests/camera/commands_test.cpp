/*
 * Drives the camera kit against a scripted accessory and compares both the result codes and the
 * exact packets sent. A test usually queues the answers with script, runs commands and then calls
 * takePackets, which hands over what was sent since the last call, so leftover packets would show
 * up in the next check. The fixture supplies kit, accessory and a shared error, whose value
 * carries over from one command to the next within a test. Where no answer is queued, the
 * accessory replies by itself.
 */
#include "camera/kit/session_controller.hpp"
#include "camera/scripted_accessory.hpp"
#include "talov7/platform/app.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Commands = ScriptedSession;

int codeOf(const std::optional<Error>& error) {
  return error ? static_cast<int>(error->code) : 0;
}

TEST_F(Commands, SendTheirPacketsAndOnlySomeGoThroughWhileStreaming) {
  const Data two = Data::copyOf(Bytes{0xAA, 0xBB});
  const Bytes id = {1, 2, 3, 4};
  Bytes buffer(128);
  std::uint16_t version = 0;
  // Wrong data must not pass as success even when no error is set, so 0x100 is added to the code.
  // A read refused with 7 gives 0x107, and the streaming round masks it back to 7. The argument is
  // evaluated before the body, so `error` is already the one of this read.
  const auto read = [&](const std::optional<Data>& data) { return data == two ? 0 : codeOf(error) | 0x100; };
  const auto i2cRead = [&] {
    wire::Buffer into(buffer);
    return QVSessionController::sharedController().I2cGetSingleVendorData(into);
  };
  const Bytes twoRead = readBlock({0xAA, 0xBB});
  // The first byte of a packet is its whole length, itself included, and numbers go high byte
  // first: spiRead(0x3FE, 2) becomes 6, 0x07, 0, 3, 0xFE, 2. The big flash addresses 0x10203 and
  // 0x7010203 give the same three bytes, so the part above 24 bits has no effect.
  // setVendorTable(1, id) sends two of the four bytes of id.
  const struct {
    std::function<int()> run;
    Bytes packet;
    Bytes answer;
    bool whileStreaming = false;
  } commands[] = {
      {[&] { return read(kit.spiRead(0x3FE, 2, &error)); }, {6, 0x07, 0, 3, 0xFE, 2}, twoRead},
      {[&] { return kit.spiWrite(0x102, two, &error); }, {8, 0x07, 0x80, 1, 2, 2, 0xAA, 0xBB}, statusBlock()},
      {[&] { return kit.spiErase(&error); }, {3, 0x07, 0xFF}, statusBlock()},
      {[&] { return kit.setMirror(&error); }, {3, 0x08, 1}, ack(), true},
      {[&] { return kit.setFlip(&error); }, {3, 0x08, 2}, ack(), true},
      {[&] { return kit.setVendorGpio(0x102, &error); }, {4, 0x11, 1, 2}, ack(), true},
      {[&] { return kit.setVendorRegisterByByte(0x102, 3, &error); }, {5, 0x12, 1, 2, 3}, ack(), true},
      {[&] { return kit.setVendorTable(1, id, &error); }, {5, 0x13, 2, 1, 2}, ack(), true},
      {[&] { return kit.setVendorRegisterByWord(0x102, 0x304, &error); }, {6, 0x14, 1, 2, 3, 4}, ack(), true},
      {[&] { return kit.getDeviceInformation(buffer); }, {2, 0x15}, ramp(112)},
      {[&] {
         return kit.getVendorEncryptionData(id, {buffer.data(), 16});
       },
       {6, 0x16, 1, 2, 3, 4},
       ramp(16)},
      {[&] { return kit.I2cControlSuccessiveVendorData(true, 9); }, {4, 0x16, 1, 9}, ack(), true},
      {[&] { return kit.setVendorEncryptionData(id, two.bytes()); },
       {8, 0x17, 1, 2, 3, 4, 0xAA, 0xBB},
       ack()},
      {i2cRead, {2, 0x17}, ramp(526)},
      {[&] { return kit.bigFlashWriteVendor(0x10203, two, &error); },
       {7, 0x18, 1, 0x82, 3, 0xAA, 0xBB},
       statusBlock()},
      {[&] { return read(kit.bigFlashReadVendor(0x7010203, 2, &error)); }, {6, 0x19, 1, 0x82, 3, 2}, twoRead},
      {[&] { return kit.bigFlashEraseVendorBlock(0x8000, &error); }, {5, 0x1A, 1, 0, 0}, statusBlock()},
      {[&] { return kit.setVendorRegisters(0xE590, two, &error); },
       {6, 0x1B, 0xE5, 0x90, 0xAA, 0xBB},
       statusBlock()},
      {[&] { return read(kit.getVendorRegisters(0x102, 2, &error)); }, {5, 0x1C, 1, 2, 2}, twoRead},
      {[&] { return kit.controlGpiobyMask(0x102, 0x304, &error); }, {6, 0x1E, 1, 2, 3, 4}, ack(), true},
      {[&] { return kit.I2cGetVersion(&version); }, {2, 0xFF}, {1, 2}},
  };
  for (const auto& command : commands) {
    accessory->script({command.answer});
    EXPECT_EQ(command.run(), 0) << stringFromBuffer(command.packet);
    EXPECT_THAT(accessory->takePackets(), ElementsAre(command.packet));
  }
  // Set by the last row of the table from the answer 1, 2, high byte first.
  EXPECT_EQ(version, 0x102);

  // Values are cut to the width of their fields: 0x101 becomes 1, 0x10104 becomes 1, 4 and 0x119
  // becomes 25, while 204 fills its two bytes as 0, 204.
  ASSERT_EQ(kit.startStreaming({0x101, 0x10104, 204, 0x119}, &error), 0);
  EXPECT_THAT(accessory->takePackets(), ElementsAre(Bytes{8, 0x01, 1, 1, 4, 0, 204, 25}, Bytes{3, 0x02, 1}));
  for (const auto& command : commands) {
    // A command that is barred while streaming has to fail with 7 and send nothing. No answers are
    // queued in this round.
    EXPECT_EQ(command.run() & 0xFF, command.whileStreaming ? 0 : 7) << stringFromBuffer(command.packet);
    EXPECT_EQ(accessory->takePackets().size(), command.whileStreaming ? 1u : 0u);
  }
}

TEST_F(Commands, JudgeTheirAnswers) {
  std::uint16_t version = 0;
  const auto erase = [&] { return kit.spiErase(nullptr); };
  const auto mirror = [&] { return kit.setMirror(nullptr); };
  const auto getVersion = [&] { return kit.I2cGetVersion(&version); };
  const auto read = [&] { return kit.spiRead(0, 4, &error) ? 0 : codeOf(error); };
  // Codes of 128 and above in these answers come back unchanged, while a malformed answer gives 6.
  // The length limit lies between the two long rows: 8192 bytes are still judged by content and
  // give 6, one more gives 80. A version answer of three bytes instead of two is malformed as
  // well.
  const struct {
    std::function<int()> run;
    Bytes answer;
    int code;
  } cases[] = {
      {erase, {5, 0, 1, 0, 0, 0}, 6},
      {erase, statusBlock(129), 129},
      {erase, statusBlock(0), 6},
      {erase, {6}, 6},
      {erase, Bytes(8192, 6), 6},
      {erase, Bytes(8193, 6), 80},
      {read, {7, 0, 1, 9, 9, 9}, 6},
      {read, {3, 0, 131}, 131},
      {read, {2, 0}, 6},
      {mirror, ack(130), 130},
      // A header acknowledges whatever its length field says.
      {mirror, {6, 0, 1, 0, 0, 0}, 0},
      {mirror, {6, 0, 128, 4, 0, 0}, 128},
      {getVersion, {1, 2, 3}, 6},
  };
  for (const auto& c : cases) {
    accessory->script({c.answer});
    // The pointer difference is the row number; it needs `c` to be a reference into the array.
    EXPECT_EQ(c.run(), c.code) << "case " << &c - cases;
  }

  // A block of the wrong size is fitted to the request of 4 bytes: two bytes are filled up with
  // zeros, nine are cut to the first four.
  accessory->script({readBlock({7, 8}), readBlock(ramp(9))});
  EXPECT_EQ(bytesOf(kit.bigFlashReadVendor(0, 4, &error).value()), (Bytes{7, 8, 0, 0}));
  EXPECT_EQ(bytesOf(kit.bigFlashReadVendor(0, 4, &error).value()), ramp(4));
}

TEST_F(Commands, AShutterPulseLastsItsDelayAndEndsEvenAfterAFailure) {
  accessory->script({ack(128)});
  // The first write fails with 128, yet the delay of 25 ms still passes and the second write still
  // clears the bit. The result is the code of the first.
  EXPECT_EQ(timeOf([&] { EXPECT_EQ(kit.controlShutterOnOff(0x10, 25, &error), 128); }), 25ms);
  EXPECT_THAT(accessory->takePackets(),
              ElementsAre(Bytes{6, 0x1E, 0, 0x10, 0, 0x10}, Bytes{6, 0x1E, 0, 0x10, 0, 0}));
}

TEST_F(Commands, RefuseBadArgumentsBeforeSendingAnything) {
  const auto data = [](std::size_t size) { return Data::copyOf(Bytes(size)); };
  const auto failureOf = [&](const std::optional<Data>& result) { return result ? 0 : codeOf(error); };
  // One byte less than the buffer with which getDeviceInformation succeeds in the command table.
  Bytes buffer(127);
  EXPECT_EQ(failureOf(kit.spiRead(1000, 33, &error)), 32);
  // 993 + 32 is 1025, one past the end at 1024. In the next line UINT64_MAX + 2 would wrap around
  // to 1, so a plain sum could not catch it.
  EXPECT_EQ(failureOf(kit.spiRead(993, 32, &error)), 33);
  EXPECT_EQ(failureOf(kit.spiRead(UINT64_MAX, 2, &error)), 33);
  EXPECT_EQ(failureOf(kit.bigFlashReadVendor(0, 129, &error)), 32);
  EXPECT_EQ(failureOf(kit.getVendorRegisters(0, 129, &error)), 32);
  EXPECT_EQ(kit.spiWrite(1023, data(2), &error), 33);
  EXPECT_EQ(kit.bigFlashWriteVendor(0, data(129), &error), 32);
  EXPECT_EQ(kit.setVendorRegisters(0, data(129), &error), 32);
  // Here the returned value and the code in the error differ: 1 against 66.
  EXPECT_EQ(kit.setVendorTable(17, buffer, &error), 1);
  EXPECT_EQ(codeOf(error), 66);
  EXPECT_EQ(kit.setVendorEncryptionData(ramp(4), ramp(17)), 66);
  EXPECT_EQ(kit.getDeviceInformation(buffer), 66);
  EXPECT_EQ(kit.getFirmwareBinary(buffer), 66);
  EXPECT_EQ(kit.controlShutterOnOff(0x20, 1, &error), 66);
  EXPECT_THAT(accessory->takePackets(), IsEmpty());
}

TEST_F(Commands, ErrorsCarryTheHostsTranslationsAndSomeOperationsLeaveThemAlone) {
  // Just the recovery suggestion has a translation; the other texts are expected to come out
  // untranslated.
  app::setInfo({.localizedStrings = {{"Ask for firmware supporting.", "Firmware fragen."}}});
  accessory->script({ack(133), ack(200), ack(128)});
  kit.setFlip(&error);
  EXPECT_EQ(error, (Error{QVCameraErrorDomain,
                          133,
                          {{Error::kDescriptionKey, "Failed fps !!!"},
                           {Error::kFailureReasonKey, "Failed fps !!!"},
                           {Error::kRecoverySuggestionKey, "Firmware fragen."}}}));
  kit.setFlip(&error);
  EXPECT_EQ(error->localizedDescription(), "Unknown error. (error 200)");
  EXPECT_EQ(kit.setVendorGpio(0, &error), 128);
  // The 200 is left from the setFlip before: setVendorGpio returned 128 without touching the
  // error. The next setFlip has no queued answer, succeeds and clears it.
  EXPECT_EQ(codeOf(error), 200);
  kit.setFlip(&error);
  EXPECT_FALSE(error);

  kit.spiRead(0, 33, &error);
  EXPECT_EQ(error->userInfo.at(Error::kFailureReasonKey), "Data length over 32-bytes.");
}

TEST_F(Commands, OpeningReadsTheStreamModesAndTheFilters) {
  // Opening a session sends two queries, so each call needs one answer for the modes and one for
  // the filters. The session is closed first because the fixture has already opened it.
  const auto reopen = [&](const Bytes& modes, const Bytes& filters) {
    kit.closeSession();
    accessory->script({modes, filters});
    return kit.openSession(&error);
  };
  ASSERT_EQ(reopen(table({1, 1, 4, 0, 204, 25, 9, 9, 9, 9, 2, 2, 2}), table(join({{12}, ramp(8, 1), {3}}))),
            0);
  // A mode takes ten bytes, of which 1, 4 is read as 260 and 0, 204 as 204. The three bytes left
  // over make no mode. In the same way the filter table holds filter 12 with its eight attribute
  // bytes, and the lone 3 behind it is dropped.
  EXPECT_THAT(kit.configs(), ElementsAre(QVCameraConfig{1, 260, 204, 25}));
  _filterRange_t range{12};
  EXPECT_EQ(kit.getFilterRange(range, &error), 0);
  EXPECT_THAT(range.attribute, testing::ElementsAreArray(ramp(8, 1)));
  EXPECT_THAT(accessory->takePackets(), ElementsAre(Bytes{2, 0x03}, Bytes{2, 0x05}));

  // 0 and 13 lie outside the accepted ids and give 48. 3 is in range but was not listed
  // completely, which gives 49. Only 12 leads to a packet.
  for (const auto& [id, code] : {std::pair(0, 48), {13, 48}, {3, 49}, {12, 0}}) {
    EXPECT_EQ(kit.setFilterValue(id, 0x102, &error), code);
  }
  EXPECT_THAT(accessory->takePackets(), ElementsAre(Bytes{5, 0x06, 12, 1, 2}));

  // Of 700 bytes only the first 512 count: 50 whole modes.
  EXPECT_EQ(reopen(table(Bytes(696)), table(ramp(9, 13))), 48);
  EXPECT_EQ(kit.configs().size(), 50u);
  EXPECT_EQ(kit.getFilterRange(range, &error), 49);
  EXPECT_EQ(reopen({0, 5, 0, 0}, {}), 6);
  // A malformed mode table makes openSession return 6 without closing the session.
  EXPECT_TRUE(kit.sessionIsOpened());
}

TEST_F(Commands, DeviceInformationIsRearranged) {
  accessory->script({ramp(112)});
  Bytes record(130, 0xEE);
  ASSERT_EQ(kit.getDeviceInformation(record), 0);
  // Byte i of the answer is i, so each expected value names the offset it came from. This part
  // takes the even offsets 48 to 110.
  Bytes everySecond = ramp(32, 24);
  for (std::uint8_t& byte : everySecond) byte *= 2;
  // The record was filled with 0xEE, so the zeros show that the gap of 8 bytes and the last 50 are
  // overwritten too.
  EXPECT_EQ(record, join({{0xFE, 0x01}, ramp(6, 10), Bytes(8), ramp(32, 16), everySecond, Bytes(50)}));
}

TEST_F(Commands, FirmwareTransfersAlwaysSwitchTheFlashBack) {
  const Bytes select = {3, 0x10, 1};
  const Bytes deselect = {3, 0x10, 0};
  // With zeros at both ends, just the first and the last of the 224 blocks of 128 bytes differ
  // from erased flash. Those two are written, the last one first, at 0x6F80 = 28672 - 128; the
  // blank blocks are skipped.
  Bytes image(28672, 0xFF);
  image.front() = image.back() = 0;
  ASSERT_EQ(kit.setFirmwareBinary(image), 0);
  EXPECT_THAT(accessory->takePackets(),
              ElementsAre(select, Bytes{3, 0x07, 0xFF},
                          join({{134, 0x07, 0x80, 0x6F, 0x80, 128}, Bytes(127, 0xFF), {0}}),
                          join({{134, 0x07, 0x80, 0, 0, 128, 0}, Bytes(127, 0xFF)}), deselect));

  ASSERT_EQ(kit.getFirmwareBinary(image), 0);
  EXPECT_EQ(image, ramp(28672));
  accessory->takePackets();

  // The first answer is for the select packet and the second fails the first read. The transfer
  // stops there, but the deselect packet still goes out.
  accessory->script({statusBlock(), {3, 0, 128}});
  EXPECT_EQ(kit.getFirmwareBinary(image), 128);
  EXPECT_THAT(accessory->takePackets(), ElementsAre(select, Bytes{6, 0x07, 0, 0, 0, 128}, deselect));
}

TEST_F(Commands, VendorDataIsKeptForItsReaders) {
  Bytes buffer(600);
  // Each answer carries a vendor packet ahead of the acknowledgement, so the data arrives while
  // the command is still waiting and has to be stored for a later reader.
  accessory->script({join({packet(ramp(10), {.vendor = true}), ack()}),
                     join({packet(ramp(526, 1), {.end = true, .vendor = true}), ack()})});
  ASSERT_EQ(kit.setVendorTable(1, ramp(2), &error), 0);
  std::uint8_t count = 66;
  EXPECT_EQ(kit.getVendorTable(&count, buffer.data()), 0);
  EXPECT_EQ(Bytes(buffer.data(), buffer.data() + count), ramp(10));

  // Goes in as the room in the buffer and comes back as the number of bytes copied, here 526.
  std::uint16_t length = 600;
  // Successive data can be read just between the two control calls that switch it on and off;
  // before and after them the result is 1.
  EXPECT_EQ(kit.I2cGetSuccessiveVendorData(buffer.data(), &length), 1);
  ASSERT_EQ(kit.I2cControlSuccessiveVendorData(true, 0), 0);
  EXPECT_EQ(kit.I2cGetSuccessiveVendorData(buffer.data(), &length), 0);
  EXPECT_EQ(Bytes(buffer.data(), buffer.data() + length), ramp(526, 1));
  ASSERT_EQ(kit.I2cControlSuccessiveVendorData(false, 0), 0);
  EXPECT_EQ(kit.I2cGetSuccessiveVendorData(buffer.data(), &length), 1);
}

TEST(HexDump, BreaksItsLinesAfterSixteenBytes) {
  EXPECT_EQ(stringFromBuffer(Bytes{0x01, 0xAB, 0xFF}), "\n01 ab ff \n");
  // The 17th byte stands on a line of its own, and that unfinished line is ended as well.
  EXPECT_EQ(stringFromBuffer(ramp(17)), "\n00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n10 \n");
}

}  // namespace
}  // namespace talov7::test
