/*
 * Feeds hand-built reads to the stream parser and checks what it reports to its listener. Finds is
 * listener and owner of the parser in one, and each test uses fresh ones, since the parser carries
 * unfinished packets and frames from one read to the next. The tests cover cuts at any place,
 * recovery after faults, the largest frame and both modes for vendor data.
 */
#include "camera/kit/stream_parser.hpp"

#include <gmock/gmock.h>

#include "camera/packets.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Copies the bytes of each callback, because they come as views. The parser is declared last, so
// the lists it reports into exist before it does.
struct Finds : StreamParser::Listener {
  void didParseAcknowledgement(std::uint8_t status) override { acks.push_back(status); }
  void didParseFrame(wire::Bytes bytes) override { frames.emplace_back(bytes.begin(), bytes.end()); }
  void didParseRegisterTable(wire::Bytes bytes) override { tables.emplace_back(bytes.begin(), bytes.end()); }
  void didParseI2cFrame(wire::Bytes bytes) override { i2c.emplace_back(bytes.begin(), bytes.end()); }

  void feed(const Bytes& read) { parser.parse(read, mode); }

  VendorDataMode mode = VendorDataMode::registerTable;
  Bytes acks;
  std::vector<Bytes> frames, tables, i2c;
  StreamParser parser{*this};
};

// Ends a frame without adding to it; its ack byte is 0, which is not reported as an
// acknowledgement.
const Bytes kEnd = packet({}, {.end = true});

TEST(StreamParser, FindsTheSameHoweverTheReadsCutTheStream) {
  // The pieces continue each other: 1016 leaves a remainder of 0xF8 modulo 256, so the third
  // packet completes ramp(1026), and 7 + 300 wraps to 51, so the two vendor packets make ramp(526,
  // 7). The raw packet sets all flag bits except vendor and error, and its length 9 counts as 8, a
  // header and 2 bytes.
  const Bytes stream = join({
      packet(ramp(1016)),
      packet(ramp(300, 7), {.vendor = true}),
      packet(ramp(10, 0xF8), {.end = true, .ack = 130}),
      packet(ramp(226, 51), {.end = true, .vendor = true}),
      // Every ignored bit is set, the lowest of the length among them.
      {6, 0xAF, 0, 9, 0x7C, 0xFF, 0xAA, 0xBB},
      ack(),
      kEnd,
  });
  for (std::size_t size = 1; size <= stream.size(); ++size) {
    Finds finds;
    for (std::size_t at = 0; at < stream.size(); at += size) {
      finds.parser.parse(wire::Bytes(stream).subspan(at, std::min(size, stream.size() - at)),
                         VendorDataMode::i2c);
    }
    ASSERT_THAT(finds.frames, ElementsAre(ramp(1026), Bytes{0xAA, 0xBB})) << size;
    ASSERT_THAT(finds.acks, ElementsAre(130, 1)) << size;
    ASSERT_THAT(finds.i2c, ElementsAre(ramp(526, 7))) << size;
  }
}

TEST(StreamParser, AFaultCostsOneFrameAndNoMore) {
  const struct {
    const char* name;
    Bytes read;
  } faults[] = {
      {"error bit", packet(ramp(4), {.error = true})},
      {"bad header length", join({{5, 0, 1, 6, 0x80, 0}, ack(), kEnd})},
      {"two stray bytes", {0x12, 0x34}},
      {"packet length 4", join({{6, 0, 0, 4, 0x80, 0}, ack()})},
      {"register table of 68 bytes", join({packet(ramp(68), {.vendor = true}), ack()})},
      {"packets behind an empty vendor packet", join({packet({}, {.vendor = true}), packet(ramp(4))})},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    Finds finds;
    // Every fault strikes while a frame is open. The end packet in the next read closes that
    // damaged frame, and the 2-byte frame behind it must arrive. An ack behind a fault in the same
    // read is dropped with it, hence no acks.
    finds.feed(packet(ramp(8)));
    finds.feed(fault.read);
    finds.feed(join({kEnd, packet(ramp(2), {.end = true})}));
    EXPECT_THAT(finds.frames, ElementsAre(ramp(2)));
    EXPECT_THAT(finds.acks, IsEmpty());
    EXPECT_THAT(finds.tables, IsEmpty());
  }
}

TEST(StreamParser, DeliversTheLongestFrameAndRecoversFromALongerOne) {
  Finds finds;
  const Bytes thousand = packet(Bytes(1000));
  // The first pass adds nothing and ends at exactly 10,240 * 1000 = 10,240,000 bytes, which is
  // delivered. The second goes over the limit, and its second surplus packet must not start a new
  // frame.
  for (const Bytes& surplus : {Bytes(), packet(ramp(2))}) {
    for (int i = 0; i < 10'240; ++i) finds.feed(thousand);
    finds.feed(join({surplus, surplus, kEnd}));
  }
  finds.feed(packet(ramp(2), {.end = true}));
  ASSERT_EQ(finds.frames.size(), 2u);
  EXPECT_EQ(finds.frames[0].size(), 10'240'000u);
  EXPECT_EQ(finds.frames[1], ramp(2));
}

TEST(StreamParser, StoresOnlyWholeRegisterTablesAndKeepsThemOutOfTheFrame) {
  Finds finds;
  // The end mark on the vendor packet closes the table, not the image: the frame goes on and ends
  // as ramp(4).
  finds.feed(join({packet(ramp(2)), packet(ramp(66), {.end = true, .vendor = true})}));
  const Bytes cut = packet(ramp(10), {.vendor = true});
  // Cuts the packet after 3 of its 10 payload bytes. Such a piece is no table, but it does not
  // break the open frame either.
  finds.feed({cut.begin(), cut.begin() + 9});
  finds.feed(join({{cut.begin() + 9, cut.end()}, packet(ramp(2, 2), {.end = true})}));
  EXPECT_THAT(finds.tables, ElementsAre(ramp(66)));
  EXPECT_THAT(finds.frames, ElementsAre(ramp(4)));
}

TEST(StreamParser, DropsI2cFramesOfAnotherLengthAndBreaksTheFrameWhenTheyOverflow) {
  Finds finds;
  finds.mode = VendorDataMode::i2c;
  const auto endI2c = [&](std::size_t length) {
    finds.feed(packet(ramp(length), {.end = true, .vendor = true}));
  };
  // One packet size below and one above 526 are dropped without harm to the image frame that
  // follows.
  endI2c(524);
  endI2c(528);
  finds.feed(packet(ramp(2), {.end = true}));

  // 65,536 + 526 bytes, which a 16-bit count would take for a whole vendor frame.
  for (int i = 0; i < 128; ++i) finds.feed(packet(ramp(512), {.vendor = true}));
  endI2c(526);
  // The overflow has broken the current frame, so this end only closes it and its 4 bytes are
  // lost. The next 526 bytes are accepted again.
  finds.feed(packet(ramp(4), {.end = true}));
  EXPECT_THAT(finds.i2c, IsEmpty());
  EXPECT_THAT(finds.frames, ElementsAre(ramp(2)));

  endI2c(526);
  EXPECT_THAT(finds.i2c, ElementsAre(ramp(526)));
}

}  // namespace
}  // namespace talov7::test
