/*
 * Drives the coder that stores a photo's record in a JPEG as APP2 to APP9 segments and reads it
 * back. Packing takes two calls, one for the size and one for the bytes; so does unpacking, one to
 * allocate what the file's sizes ask for and one to fill it. The helpers pack() and unpack() wrap
 * these pairs, and the tests compare files byte by byte and records through contentOf. Further
 * tests feed in damaged files, inconsistent records and foreign segments, and check which memory a
 * release may free.
 */
#include "talov7/kjpeg/coder.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "harness/harness.hpp"
#include "kjpeg/buffers.hpp"
#include "kjpeg/photo.hpp"
#include "kjpeg/segments.hpp"

namespace talov7::test {
namespace {

using namespace kjpeg;
using testing::HasSubstr;

// A segment's length counts its own two bytes but not the marker, so APP0 with two letters says 4.
// SOI, APP0 and APP1 take 2 + 6 + 5 = 13 bytes, which is where kApp2 starts.
const Blob kHead = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xE1, 0, 3, 'E'};
const Blob kRest = {0xFF, 0xDB, 0, 3, 7, 0xFF, 0xD9};
const Blob kJpeg = joined({kHead, kRest});

// Where the segments of a record of the default shape begin behind that head.
constexpr std::size_t kApp2 = 13, kApp3 = 97, kApp4 = 293, kApp5 = 538, kApp6 = 816, kApp7 = 1012,
                      kApp8 = 1048, kApp9 = 1084, kEnd = 1856;

// Both calls get the same file struct, the size call first. The buffer is filled with 0xAA so that
// a byte which packing leaves unwritten, such as padding, differs from the expected zero. If the
// size call refuses, out stays as it was.
std::int32_t pack(const TQJPEGAllData& photo, const Blob& jpeg, Blob& out) {
  Ori_File_Data_t file{.file_data = jpeg.data(), .file_len = static_cast<std::uint32_t>(jpeg.size())};
  std::uint32_t size = 0;
  if (const auto code = kjpeg_coder_get_pack_size(photo.allData(), &file, &size)) return code;
  out = Blob(size, 0xAA);
  return kjpeg_coder_pack(photo.allData(), &file, out.data());
}

Blob packed(const TQJPEGAllData& photo, const Blob& jpeg = kJpeg) {
  Blob out;
  EXPECT_EQ(pack(photo, jpeg, out), kSuccess);
  return out;
}

// The result of the first call is dropped, so the tests see the code that kjpeg_coder_unpack
// itself reports, also when nothing was prepared for it.
std::int32_t unpack(const Blob& file, TQJPEGAllData& photo) {
  kjpeg_coder_unpack_init(file.data(), file.size(), photo.allData());
  return kjpeg_coder_unpack(file.data(), file.size(), photo.allData());
}

Blob blobOf(const void* bytes, std::size_t size) {
  return {static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size};
}

bool hasNoMemory(const Kjpeg_AllData_t& record) {
  const CalTempInfo& tables = record.fact_temp_param.cal_temp_info;
  return !record.ir_data && !record.temp_data && !record.vl_data && !tables.dist_table &&
         !tables.nuc_t_table && !record.temp_measure_list;
}

TEST(Coder, WritesTheFormatByteForByteInPlaceOfOldSegments) {
  // The pointers in the record are not written, hence the jump from byte 80 to 104; what they
  // point at goes into the segments instead. Segment lengths are big-endian, table lengths
  // little-endian. Raw blocks are padded with zeros to a multiple of 64, 100 to 128 and 50 to 64.
  // APP5 says 0x0114 = 276 = 2 + 42 + 2 * 116.
  const auto photo = filledRecord();
  const Kjpeg_AllData_t& record = *photo->allData();
  const CalTempInfo& tables = record.fact_temp_param.cal_temp_info;
  // clang-format off
  const Blob expected = joined({
      kHead,
      {0xFF, 0xE2, 0x00, 0x52}, bytesAt(record, 0, 80),
      {0xFF, 0xE3, 0x00, 194}, blobOf(record.ir_data, 100), Blob(28), blobOf(record.vl_data, 50), Blob(14),
      {0xFF, 0xE4, 0x00, 243}, bytesAt(record, 104, 207),
          {10, 0, 0, 0}, blobOf(tables.dist_table, 20), {3, 0, 0, 0}, blobOf(tables.nuc_t_table, 6),
      {0xFF, 0xE5, 0x01, 0x14}, bytesAt(record, 335, 42),
          blobOf(record.temp_measure_list, 116), blobOf(record.temp_measure_list->next, 116),
      {0xFF, 0xE6, 0x00, 0xC2}, bytesAt(record, 385, 192),
      {0xFF, 0xE7, 0x00, 0x22}, bytesAt(record, 577, 32),
      {0xFF, 0xE8, 0x00, 0x22}, bytesAt(record, 609, 32),
      {0xFF, 0xE9, 0x03, 0x02}, bytesAt(record, 641, 768),
      kRest});
  // clang-format on
  EXPECT_EQ(packed(*photo), expected);
  // Packing a file that already holds the record must replace it, not add a second one.
  EXPECT_EQ(packed(*photo, expected), expected);

  // A second APP1 is no part of the head; APP2 to APP9 segments that hold no record are other applications'.
  for (const Blob& others : {Blob{0xFF, 0xE1, 0, 2}, Blob{0xFF, 0xE9, 0, 3, 1, 0xFF, 0xE2, 0, 2}}) {
    EXPECT_EQ(packed(*photo, joined({kHead, others, kRest})),
              joined({blobOf(expected.data(), kEnd), others, kRest}));
  }
}

TEST(Coder, FindsAndReplacesTheRecordWhereverEditorsLeaveIt) {
  // What editors write into a header. This ICC profile's APP2 is as long as the record's header.
  const Blob comment = {0xFF, 0xFE, 0, 3, 'x'};
  const Blob iptc = joined({{0xFF, 0xED, 0, 16}, blobOf("Photoshop 3.0", 14)});
  const Blob xmp = joined({{0xFF, 0xE1, 0, 31}, blobOf("http://ns.adobe.com/xap/1.0/", 29)});
  const Blob icc = joined({{0xFF, 0xE2, 0, 82}, blobOf("ICC_PROFILE", 12), {1, 1}, noise(66, 9)});
  const Blob others = {0xFF, 0xE2, 0, 6, 'M', 'P', 'F', 0, 0xFF, 0xE5, 0, 4, 0, 2, 0xFF, 0xE9, 0, 2};
  const Blob scan = {0xFF, 0xDA, 0, 2};

  const auto photo = filledRecord();
  const auto other = filledRecord({.ir = 9, .measurements = 1});
  // Works only on files packed from kJpeg, where the record lies between kHead and kRest. Counting
  // from the end makes it fit records of other sizes.
  const auto recordOf = [](const Blob& file) {
    return Blob(file.begin() + kApp2, file.end() - kRest.size());
  };
  const Blob record = recordOf(packed(*photo));
  const Blob otherRecord = recordOf(packed(*other));

  const struct {
    const char* what;
    Blob before, after;
  } cases[] = {
      {"a comment", comment, {}},
      {"IPTC", iptc, {}},
      {"XMP beside EXIF", xmp, {}},
      {"an ICC profile", icc, icc},
      {"other applications' segments with the record's markers", others, others},
      {"all of them", joined({xmp, iptc, comment, icc, others}), joined({others, icc})},
  };
  // A record is replaced where it stands: the segments before and after it keep their bytes and
  // their order.
  for (const auto& [what, before, after] : cases) {
    SCOPED_TRACE(what);
    const Blob file = joined({kHead, before, record, after, kRest});
    TQJPEGAllData read;
    ASSERT_EQ(unpack(file, read), kSuccess);
    EXPECT_TRUE(contentOf(*read.allData()) == contentOf(*photo->allData()));
    EXPECT_TRUE(packed(read, file) == file);
    EXPECT_TRUE(packed(*other, file) == joined({kHead, before, otherRecord, after, kRest}));
  }

  // Packing before a record was found where it stood hid the old one behind such a segment.
  const Blob doubled = joined({kHead, record, comment, otherRecord, kRest});
  TQJPEGAllData read;
  ASSERT_EQ(unpack(doubled, read), kSuccess);
  EXPECT_TRUE(contentOf(*read.allData()) == contentOf(*photo->allData()));
  // Reading takes the first record, but packing removes both: the new one stands in the first
  // one's place, and the comment between them stays.
  EXPECT_TRUE(packed(*other, doubled) == joined({kHead, otherRecord, comment, kRest}));

  // A record of another minor version is a record all the same: packing replaces it, and reading skips it
  // for one that it can read.
  Blob minor = record;
  // Behind marker and length the record starts with its version, so this turns 0.2 into 0.3.
  minor[kSegmentHeadSize + 1] = 3;
  EXPECT_TRUE(packed(*photo, joined({kHead, minor, kRest})) == joined({kHead, record, kRest}));
  EXPECT_EQ(unpack(joined({kHead, minor, kRest}), read), kWrongInput);
  ASSERT_EQ(unpack(joined({kHead, minor, comment, otherRecord, kRest}), read), kSuccess);
  EXPECT_TRUE(contentOf(*read.allData()) == contentOf(*other->allData()));
  // Neither a record of another major version, nor an APP2 of the header's size with a version of ours
  // that no APP3 follows, is one: both stay, and the new record goes behind the head.
  Blob major = record;
  major[kSegmentHeadSize] = 1;
  const Blob lookalike = joined({{0xFF, 0xE2, 0, 82, 0, 2}, noise(78, 3)});
  for (const Blob& foreign : {major, joined({lookalike, comment}), joined({lookalike, kRest})}) {
    EXPECT_TRUE(packed(*photo, joined({kHead, foreign, kRest})) == joined({kHead, record, foreign, kRest}));
  }

  // Behind the start of the scan, the bytes are the picture's.
  const Blob inScan = joined({kHead, scan, record, kRest});
  EXPECT_EQ(unpack(inScan, read), kWrongInput);
  // The record behind the scan marker is left alone as picture data, and the new one goes in
  // behind the head.
  EXPECT_TRUE(packed(*photo, inScan) == joined({kHead, record, scan, record, kRest}));
}

TEST(Coder, RecordsSurviveAcrossSegmentBoundaries) {
  // A full segment carries 65532 bytes, so the rows sit around multiples of that. APP4 holds 215
  // bytes plus the tables: 32658 entries give 65531 and fit, one entry more gives 65533 and needs
  // a second segment. In the raw column, 16 * 65532 = 1048512 fills sixteen segments exactly. With
  // no raw bytes at all, one empty APP3 is still written.
  const struct {
    Shape shape;
    std::size_t rawBytes;  // With their padding.
    std::size_t app3Segments, app4Segments;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, 0, 1, 1},
      {{0, 0, 0, 5, 0, 3}, 0, 1, 1},
      {{65472, 0, 0, 32658, 0, 1}, 65472, 1, 1},
      {{65473, 0, 0, 32658, 1, 1}, 65536, 2, 2},
      {{1, 65471, 1, 32659, 9, 1}, 65600, 2, 2},  // The second table's length straddles a boundary.
      {{0, 1048512, 0, 40000, 9, 1}, 1048512, 16, 2},
      {{98304, 98304, 30001, 60000, 16384, 564}, 226624, 4, 3},
  };
  for (const auto& [shape, rawBytes, app3Segments, app4Segments] : cases) {
    SCOPED_TRACE(testing::Message() << rawBytes << " raw bytes, " << shape.dist << " entries");
    const auto photo = filledRecord(shape);
    const Blob file = packed(*photo);
    // APP2 and APP6 to APP9 have fixed sizes, 84 + 196 + 36 + 36 + 772 = 1124. Each APP3 or APP4
    // segment adds a head of 4. The 215 are 207 bytes of record and two table lengths of 4, and
    // the 46 are APP5's head and 42 bytes of record.
    EXPECT_EQ(file.size(), kJpeg.size() + 1124 + rawBytes + 4 * (app3Segments + app4Segments) + 215 +
                               2 * (shape.dist + shape.nuc) + 46 + 116 * shape.measurements);
    if (app3Segments > 1) {
      EXPECT_EQ(blobOf(&file[kApp3], 4), (Blob{0xFF, 0xE3, 0xFF, 0xFE}));
    }

    TQJPEGAllData read;
    ASSERT_EQ(unpack(file, read), kSuccess);
    EXPECT_TRUE(contentOf(*read.allData()) == contentOf(*photo->allData()));
    EXPECT_TRUE(packed(read, file) == file);
  }
}

TEST(Coder, TheTypeDemandsItsRawBlocks) {
  // The rows together give the rule: types 1, 2 and 3 need the infrared, temperature or visible
  // block, 4, 5 and 6 need two of them and 7 needs all three. Type 0 and those from 8 to 255
  // demand nothing.
  const struct {
    Shape shape;
    std::vector<int> refusedTypes;
    const char* message;
  } cases[] = {
      {{0, 1, 1}, {1, 4, 5, 7}, "] ir_data is NULL or ir data size is zero\n"},
      {{1, 0, 1}, {2, 4, 6, 7}, "] temp_data is NULL or temp data size is zero\n"},
      {{1, 1, 0}, {3, 5, 6, 7}, "] vl_data is NULL or vl data size is zero\n"},
  };
  ConsoleCapture console;
  for (const auto& [shape, refusedTypes, message] : cases) {
    const auto photo = filledRecord(shape);
    std::vector<int> refused;
    for (int type = 0; type < 256; ++type) {
      photo->setImageOrgType(type);
      Blob out;
      if (pack(*photo, kJpeg, out) == kFailed) refused.push_back(type);
    }
    EXPECT_EQ(refused, refusedTypes);
    EXPECT_THAT(console.take(), AllOf(HasSubstr(message), HasSubstr("] check data integrity failed\n")));
  }
}

TEST(Coder, RefusesRecordsThatBreakTheirPromises) {
  using Photo = TQJPEGAllData;
  // Each row spoils a fresh default record, with 100 infrared bytes, tables of 10 and 3 entries
  // and 2 measurements. 0xFFFFFF00 fits 32 bits by itself, but the rest of the file takes the sum
  // past them. UINT64_MAX rounded up to a multiple of 64 wraps to 0, so it has to be caught before
  // the rounding. In the ring, a walk to the end of the list would not stop, so the count must
  // bound it.
  const struct {
    const char* what;
    std::function<void(Photo&)> spoil;
    Result code;
  } cases[] = {
      {"version", [](Photo& p) { p.setKjpegVersion("0.3"); }, kWrongInput},
      {"factory version", [](Photo& p) { p.setFactTempParamVersion("1.1"); }, kWrongInput},
      {"size without a buffer", [](Photo& p) { p.tempDataInfo().setDataSize(1); }, kFailed},
      {"data shorter than its size", [](Photo& p) { p.irDataInfo().setDataSize(101); }, kFailed},
      {"table shorter than its length", [](Photo& p) { p.factDistTempInfo().setNucTLenth(4); }, kFailed},
      {"length without a table", [](Photo& p) { p.factDistTempInfo().setDistTable(nullptr); }, kFailed},
      {"4 GiB", [](Photo& p) { p.irDataInfo().setDataSize(0xFFFFFF00); }, kWrongInput},
      {"size that wraps", [](Photo& p) { p.irDataInfo().setDataSize(UINT64_MAX); }, kWrongInput},
      {"count below the list", [](Photo& p) { p.calTempInfo().setTempMeasureNum(1); }, kWrongInput},
      {"count above the list", [](Photo& p) { p.calTempInfo().setTempMeasureNum(3); }, kWrongInput},
      {"list in a ring",
       [](Photo& p) { p.allData()->temp_measure_list->next = p.allData()->temp_measure_list; }, kWrongInput},
  };
  Blob out;
  for (const auto& [what, spoil, code] : cases) {
    const auto photo = filledRecord();
    spoil(*photo);
    EXPECT_EQ(pack(*photo, kJpeg, out), code) << what;
    // A refusal must come before the first byte is written: out is either still empty or still
    // 0xAA throughout.
    EXPECT_THAT(out, testing::Each(0xAA)) << what;
  }
  // APP5 has a single segment, whose length field ends at 65535. 564 measurements need 2 + 42 +
  // 564 * 116 = 65468, and one more gives 65584.
  EXPECT_EQ(pack(*filledRecord({.measurements = 565}), kJpeg, out), kWrongInput);
}

TEST(Coder, RefusesToPackIntoDamagedInput) {
  const auto photo = filledRecord();
  const Blob inputs[] = {
      {0xFF},
      {0x89, 'P', 'N', 'G'},
      {0xFF, 0xD8, 0xFF, 0xE0, 0},
      {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1},
      {0xFF, 0xD8, 0xFF, 0xE1, 0, 1, 0xFF, 0xD9},
      joined({kHead, {0xFF, 0xE5, 0xFF, 0xFF}, kRest}),
      joined({kHead, {0xFF, 0xFE, 0, 2, 0xFF, 0xE2, 0, 1}, kRest}),
  };
  Blob out(4000);
  // The size call is skipped here and the struct filled in by hand. 1000 and 20 both lie beyond
  // the 13 bytes of the file, so packing has to check them itself.
  const Ori_File_Data_t forged{kJpeg.data(), 13, 0, 1000, 20};
  EXPECT_EQ(kjpeg_coder_pack(photo->allData(), &forged, out.data()), kFailed);
  for (const Blob& input : inputs)
    EXPECT_EQ(pack(*photo, input, out), kWrongInput) << testing::PrintToString(input);
}

TEST(Coder, ACutContainerIsRefusedBeforeAnythingIsAllocated) {
  const auto photo = filledRecord();
  const Blob whole = packed(*photo);
  for (std::size_t size = 1; size <= whole.size(); ++size) {
    const Blob file = blobOf(whole.data(), size);
    TQJPEGAllData read;
    // From kEnd on, only the picture behind the record is cut, and reading does not need that.
    // Before it, even a file that lacks one byte must be refused with no memory attached.
    ASSERT_EQ(unpack(file, read), size < kEnd ? kWrongInput : kSuccess) << size;
    ASSERT_TRUE(size < kEnd ? hasNoMemory(*read.allData())
                            : contentOf(*read.allData()) == contentOf(*photo->allData()))
        << size;
  }
}

TEST(Coder, AnyDamagedByteGivesAnErrorOrASoundRecord) {
  const Blob whole = packed(*filledRecord());
  for (std::size_t offset = 0; offset < kEnd; ++offset) {
    for (const int value : {0, 0xFF, whole[offset] + 1, whole[offset] - 1}) {
      Blob file = whole;
      file[offset] = value;
      TQJPEGAllData read;
      const auto code = unpack(file, read);
      // Bounds what a damaged size can make the reader allocate.
      ASSERT_LT(contentOf(*read.allData()).size(), 2 * whole.size()) << offset;
      if (code != kSuccess) continue;
      // The damaged byte may be the type itself, which could now demand a raw block that the
      // record lacks. kOrgNone lifts that demand, so the sizes alone decide whether packing works.
      read.setImageOrgType(kOrgNone);
      ASSERT_EQ(packed(read).size(), whole.size()) << offset;
    }
  }
}

TEST(Coder, SaysWhatIsWrongWithAFile) {
  // An offset is the segment's start, 4 bytes of head and the place in the record. So kApp2 + 36
  // is the infrared size at byte 32: changed from 100 to 64 it takes 64 padded bytes instead of
  // 128, and the sizes no longer fill APP3. kApp5 + 40 is the measurement count at 335 + 36 = 371,
  // lowered from 2 to 1.
  const struct {
    std::size_t offset;
    Blob bytes;
    Result code;
    const char* message;
  } cases[] = {
      {1, {0xD9}, kWrongInput, "it is not a jpeg image file array"},
      {kApp2 + 1, {0xEA}, kFailed, "check app2 header failed"},
      {kApp2 + 3, {0x53}, kWrongInput, "app2 len is error"},
      {kApp2 + 5, {3}, kWrongInput, "current kjpeg_version not supported"},
      {kApp2 + 36, {64}, kWrongInput, "extract app3 visual light data failed"},
      {kApp2 + 52, Blob(8, 0xFF), kWrongInput, "extract app3 visual light data failed"},  // Rounds up to 0.
      {kApp4 + 5, {2}, kWrongInput, "current fact_temp_param_version not supported"},
      {kApp4 + 211, {10, 0, 0, 0x80}, kWrongInput, "extract app4 data failed"},  // Doubles to 20 in 32 bits.
      {kApp5 + 40, {1}, kWrongInput, "app5 len is error"},
      {kApp5 + 1, {0xE6}, kWrongInput, "section check fail"},
      {kApp6 + 3, {0}, kWrongInput, "app6 len is error"},
      {kApp7 + 3, {0}, kWrongInput, "app7 len is error"},
      {kApp8 + 1, {0}, kWrongInput, "extract app8 data failed"},
      {kApp9 + 3, {3}, kWrongInput, "app9 len is error"},
  };
  ConsoleCapture console;
  for (const auto& [offset, bytes, code, message] : cases) {
    Blob file = packed(*filledRecord());
    std::copy(bytes.begin(), bytes.end(), file.begin() + offset);
    TQJPEGAllData read;
    EXPECT_EQ(unpack(file, read), code) << message;
    EXPECT_THAT(console.take(), HasSubstr(std::string("] ") + message + "\n"));
  }
}

TEST(Coder, ReadsOnlyIntoMemoryPreparedForTheFile) {
  const Blob file = packed(*filledRecord());
  // Each shape differs from the default in one size. 99 bytes pad to 128 just as 100 do, so the
  // exact size has to match, not the padded one.
  for (const Shape& other :
       {Shape{.ir = 99}, Shape{.nuc = 2}, Shape{.measurements = 1}, Shape{.measurements = 3}}) {
    const Blob otherFile = packed(*filledRecord(other));
    TQJPEGAllData read;
    ASSERT_EQ(kjpeg_coder_unpack_init(otherFile.data(), otherFile.size(), read.allData()), kSuccess);
    EXPECT_EQ(kjpeg_coder_unpack(file.data(), file.size(), read.allData()), kFailed);
  }
  // Borrowed bytes are not the record's to overwrite, even at the right size.
  EXPECT_EQ(kjpeg_coder_unpack(file.data(), file.size(), filledRecord()->allData()), kFailed);
}

TEST(Coder, ReleaseFreesOnceAndNeverWhatIsBorrowed) {
  const auto photo = filledRecord();
  const Blob content = contentOf(*photo->allData());
  // A plain copy shares the photo's pointers. Releasing it clears the pointers in the copy, while
  // the photo's memory must stay readable.
  Kjpeg_AllData_t copy = *photo->allData();
  EXPECT_EQ(kjpeg_coder_unpack_release(&copy), kSuccess);
  EXPECT_TRUE(hasNoMemory(copy));
  EXPECT_EQ(contentOf(*photo->allData()), content);

  std::uint8_t hostsOwn[4] = {};
  // This array lives on the stack, so freeing it would be an error. The second round releases a
  // record that is already empty, which must succeed too.
  photo->allData()->temp_data = hostsOwn;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(kjpeg_coder_unpack_release(photo->allData()), kSuccess);
    EXPECT_TRUE(hasNoMemory(*photo->allData()));
  }
}

TEST(Coder, APlainRecordTakesItsMemoryAlongWhenItIsMoved) {
  const Shape shapes[] = {{.ir = 100}, {.ir = 90, .measurements = 3}};
  std::vector<Kjpeg_AllData_t> album;
  Kjpeg_AllData_t read{};
  for (const Shape& shape : shapes) {
    const Blob file = packed(*filledRecord(shape));
    ASSERT_EQ(kjpeg_coder_unpack_init(file.data(), file.size(), &read), kSuccess);
    ASSERT_EQ(kjpeg_coder_unpack(file.data(), file.size(), &read), kSuccess);
    // The record is copied bit by bit, and again when the vector grows, so ownership must not hang
    // on the address of the struct that init was given.
    album.push_back(std::exchange(read, {}));
  }
  // The temporary object dies at the end of this line and must not free a block that it only
  // points to.
  TQJPEGAllData().allData()->ir_data = album[0].ir_data;  // Only borrowed.

  for (std::size_t i = 0; i < album.size(); ++i) {
    EXPECT_EQ(contentOf(album[i]), contentOf(*filledRecord(shapes[i])->allData()));
    Kjpeg_AllData_t stale = album[i];
    kjpeg_coder_unpack_release(&album[i]);
    // The old copy still holds the address, but after the release that address must no longer
    // count as an allocated block.
    EXPECT_TRUE(kIrBlock.allocated(stale).empty());
  }
}

TEST(Coder, SeveralThreadsWorkOnTheirOwnRecords) {
  inParallel(4, [](int index) {
    for (std::size_t round = 0; round < 20; ++round) {
      // Sizes run from 0 to 19 + 3 = 22 and overlap between threads.
      const auto photo = filledRecord({.ir = round + index});
      TQJPEGAllData read;
      EXPECT_EQ(unpack(packed(*photo), read), kSuccess);
      EXPECT_EQ(contentOf(*read.allData()), contentOf(*photo->allData()));
    }
  });
}

TEST(Coder, PrintsErrorsOnlyUntilToldOtherwise) {
  ConsoleCapture console;
  EXPECT_EQ(kjpeg_debug_print.load(), &kjpeg_debug_void);
  EXPECT_EQ(kjpeg_coder_unpack(nullptr, 0, nullptr), kFailed);
  EXPECT_THAT(console.take(),
              testing::MatchesRegex("libkjpeg error \\[kjpeg_coder:[0-9]+/kjpeg_coder_unpack\\] "
                                    "kjpeg alldata or ori_file_data is NULL\n"));
  // The checks above need the initial settings, so this call comes after them. From here on an
  // error shows only in the returned code.
  kjpeg_log_register(2);
  EXPECT_EQ(app6_data_extract(nullptr, 0, nullptr, nullptr), kFailed);
  EXPECT_EQ(console.take(), "");
}

}  // namespace
}  // namespace talov7::test
