// Packed photos as outside tools see them.

#include "harness/harness.hpp"
#include "kjpeg/photo.hpp"
#include "talov7/kjpeg/jpeg_sdk.hpp"

namespace talov7::test {
namespace {

std::string quoted(const Path& path) {
  return "'" + path.string() + "'";
}

std::optional<std::string> sha256Of(const Path& path) {
  const auto line = outputOf("sha256sum " + quoted(path));
  if (!line) return std::nullopt;
  return line->substr(0, line->find(' '));
}

// A picture's header as an encoder writes it; its scan need not decode.
const Blob kSoi = {0xFF, 0xD8};
const Blob kJfif = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
const Blob kExif = {0xFF, 0xE1, 0, 12, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
const Blob kPicture = joined({{0xFF, 0xDB, 0, 67, 0},
                              Blob(64, 1),
                              {0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0},
                              {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0, 0x12, 0x34, 0xFF, 0x00, 0xFF, 0xD9}});

// The digests are of the files that the SDK wrote before it looked for records behind other segments.
TEST(PackedFiles, KeepTheirBytes) {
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

}  // namespace
}  // namespace talov7::test
