// Photos in the hands of other programs: an outside tool writes, and tells what the file holds.

#include "harness/harness.hpp"
#include "kjpeg/photo.hpp"
#include "talov7/kjpeg/jpeg_sdk.hpp"
#include "talov7/platform/image.hpp"

namespace talov7::test {
namespace {

std::string quoted(const Path& path) {
  return "'" + path.string() + "'";
}

// The tool prints the digest, blanks and the file name, so the text up to the first blank is the
// digest.
std::optional<std::string> sha256Of(const Path& path) {
  const auto line = outputOf("sha256sum " + quoted(path));
  if (!line) return std::nullopt;
  return line->substr(0, line->find(' '));
}

// A picture's header as an encoder writes it; its scan need not decode.
const Blob kSoi = {0xFF, 0xD8};
const Blob kJfif = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
const Blob kExif = {0xFF, 0xE1, 0, 12, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
// The lengths agree with the contents: 67 = 2 + 1 + 64 for the quantization table, and 11 for a
// frame of 8 by 8 pixels with one component. In the scan, FF 00 stands for a data byte FF and not
// for a marker.
const Blob kPicture = joined({{0xFF, 0xDB, 0, 67, 0},
                              Blob(64, 1),
                              {0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0},
                              {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0, 0x12, 0x34, 0xFF, 0x00, 0xFF, 0xD9}});

// The digests are of the files that the SDK wrote before it looked for records behind other segments.
TEST(PackedFiles, KeepTheirBytes) {
  // The rows cover a plain header, a file that already holds a larger record, a record with
  // nothing in its blocks, and a picture with neither APP0 nor APP1 whose 70000 raw bytes need two
  // APP3 segments. Fixed digests work only while filledRecord() gives the same bytes on every run.
  const struct {
    Blob jpeg;
    Shape shape;
    bool packedBefore;
    const char* sha256;
  } cases[] = {
      {joined({kSoi, kJfif, kPicture}),
       {},
       false,
       "ebd96863f087acf1c1136f7e278e063503942593ab4d39d9b5961cc733719476"},
      {joined({kSoi, kJfif, kPicture}),
       {7, 3, 0, 2, 1, 1},
       true,
       "f4eb3ba45b1e824ec028fdeadfd7687712a461e0c5f6ca8a489ec68b981dc8c2"},
      {joined({kSoi, kJfif, kExif, kPicture}),
       {0, 0, 0, 0, 0, 0},
       false,
       "bfbbf2654479c9768a569dab7aed99b63246fcc08350130ccb777b7f0b6d55d7"},
      {joined({kSoi, kPicture}),
       {.ir = 70000},
       false,
       "affe3eb90e1b8db15c8f68f31e3828857b720ce7bfe1173efb35cda1aa15573a"},
  };
  const Path path = scratchDirectory() / "photo.jpg";
  for (const auto& [jpeg, shape, packedBefore, sha256] : cases) {
    ASSERT_TRUE(files::replace(path, jpeg));
    if (packedBefore) {
      ASSERT_EQ(TQJPEGSDK::packageJPEGWithFilePath(path, filledRecord()), 0);
    }
    ASSERT_EQ(TQJPEGSDK::packageJPEGWithFilePath(path, filledRecord(shape)), 0);
    EXPECT_EQ(sha256Of(path), sha256);
  }
}

std::string textOf(const Blob& bytes) {
  return {bytes.begin(), bytes.end()};
}

/// A colour profile with a white point and nothing else, as small as one can be.
Blob iccProfile() {
  // ICC profiles store numbers big-endian, whatever the host does.
  const auto u32 = [](std::uint32_t value) {
    return Blob{std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                std::uint8_t(value)};
  };
  const auto text = [](const char(&four)[5]) { return Blob(four, four + 4); };
  const Blob d50 = joined({u32(63190), u32(65536), u32(54061)});
  // The total is 164 = 128 for the header + 4 for the tag count + 12 for one tag entry + 20 for
  // its data, which therefore starts at 144. The two resizes fill with zeros, so that the white
  // point lands at byte 68 and the header ends at 128.
  Blob header = joined(
      {u32(164), Blob(4), u32(0x02100000), text("mntr"), text("RGB "), text("XYZ "), Blob(12), text("acsp")});
  header.resize(68);
  header = joined({header, d50});
  header.resize(128);
  return joined({header, u32(1), text("wtpt"), u32(144), u32(20), text("XYZ "), Blob(4), d50});
}

// Each test starts from an unpacked photo and a profile in the scratch directory. edit() and tag()
// go through exiftool, pack() and unpack() through the SDK, and they meet only in the file at
// path_. Without the tool the tests fail instead of being skipped.
class OutsideEditor : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outputOf("exiftool -ver")) << "exiftool is not installed";
    ASSERT_TRUE(files::replace(iccPath_, iccProfile()));
    ASSERT_TRUE(files::replace(path_, plain_.bytes()));
  }

  /// Lets the tool change the photo in place.
  void edit(const std::string& arguments) {
    ASSERT_TRUE(outputOf("exiftool -q -overwrite_original " + arguments + " " + quoted(path_))) << arguments;
  }

  // With -b the tool prints the bare value, so even a binary profile can be compared byte by byte.
  std::optional<std::string> tag(const std::string& name) {
    return outputOf("exiftool -b -" + name + " " + quoted(path_));
  }

  std::int64_t pack(const TQJPEGSDK::Bean& photo) { return TQJPEGSDK::packageJPEGWithFilePath(path_, photo); }

  // The callback fills a local variable by reference, so it has to run before the SDK call
  // returns. A failed call gives nullptr.
  TQJPEGSDK::Bean unpack() {
    TQJPEGSDK::Bean read;
    const auto code = TQJPEGSDK::unpackageJPEGWithFilePath(path_, false, false, nullptr,
                                                           [&](const auto& photo, auto) { read = photo; });
    return code == 0 ? read : nullptr;
  }

  const Path path_ = scratchDirectory() / "photo.jpg";
  const Path iccPath_ = scratchDirectory() / "white.icc";
  const Data plain_ = *Image::fromRgba(64, 48, Data::copyOf(noise(64 * 48 * 4, 1)))->encodeJpeg(0.9);
};

TEST_F(OutsideEditor, APackedPhotoKeepsItsRecordAndItsEditsThroughPackingAgain) {
  const struct {
    std::string arguments, tag, value;
  } edits[] = {
      {"-Comment=x", "Comment", "x"},
      {"-IPTC:Keywords=y", "Keywords", "y"},
      {"-XMP:Subject=z", "Subject", "z"},
      {"'-ICC_Profile<=" + iccPath_.string() + "'", "ICC_Profile", textOf(iccProfile())},
  };
  // Padded, the blocks take 70016 + 5056 = 75072 bytes, so the record has two APP3 segments that
  // must be found and removed together.
  const Shape shape{.ir = 70000, .temp = 5000};
  for (const auto& [arguments, tag, value] : edits) {
    SCOPED_TRACE(arguments);
    // Starts over for each row, so that the edit of the row before is gone.
    ASSERT_TRUE(files::replace(path_, plain_.bytes()));
    ASSERT_EQ(pack(filledRecord(shape)), 0);
    edit(arguments);
    const auto edited = files::read(path_);

    const auto read = unpack();
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(contentOf(*read->allData()) == contentOf(*filledRecord(shape)->allData()));

    // One record in place of the old one: the same record gives the same file.
    ASSERT_EQ(pack(read), 0);
    EXPECT_TRUE(files::read(path_) == edited);
    ASSERT_EQ(pack(filledRecord()), 0);
    // The loop's own tag hides the member function, hence this->.
    EXPECT_EQ(this->tag(tag), value);
    EXPECT_NE(unpack(), nullptr);
    // The default record is far smaller, so a file that did not shrink would still carry the old
    // one.
    EXPECT_LT(files::size(path_).value(), edited->size());
  }
}

TEST_F(OutsideEditor, AnOutsidePicturesColourProfileSurvivesPacking) {
  edit("'-ICC_Profile<=" + iccPath_.string() + "'");
  const std::string profile = textOf(iccProfile());
  // Makes sure that the tool did write the profile, which shares the APP2 marker with the record's
  // header. Otherwise the check after packing would prove nothing.
  ASSERT_EQ(tag("ICC_Profile"), profile);
  ASSERT_EQ(pack(filledRecord()), 0);
  EXPECT_EQ(tag("ICC_Profile"), profile);
  EXPECT_NE(unpack(), nullptr);
}

}  // namespace
}  // namespace talov7::test
