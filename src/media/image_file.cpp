/*
 * Walks a JPEG's segments or a PNG's chunks to find the picture's size and its EXIF block, and
 * builds a copy of the file with another block. Both walks keep two views of the file, `before`
 * and `after`, and move the cut between them as they learn where the block is or may go.
 * `withExif` then joins `before`, a newly framed block and `after`, so the old block drops out
 * because neither view holds it. The views point into the caller's bytes, which must outlive the
 * `ImageFile`.
 */
#include "media/image_file.hpp"

#include <algorithm>
#include <vector>

namespace talov7 {
namespace {

using Bytes = ImageFile::Bytes;
using Buffer = std::vector<std::uint8_t>;

bool startsWith(Bytes bytes, Bytes prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::uint32_t bigEndian(Bytes bytes) {
  std::uint32_t value = 0;
  for (const std::uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

// Writes the low `size` bytes, highest first: 258 in two bytes becomes 1, 2. Higher bits are lost,
// so callers check the range first.
void appendBigEndian(Buffer& out, std::size_t value, int size) {
  while (size-- > 0) out.push_back(static_cast<std::uint8_t>(value >> (8 * size)));
}

void append(Buffer& out, Bytes bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// What lies from `begin` to `end` falls out of both views. With `begin` equal to `end` nothing is
// lost, and the cut only marks a place to insert.
void cutOut(ImageFile& image, Bytes file, std::size_t begin, std::size_t end) {
  image.before = file.first(begin);
  image.after = file.subspan(end);
}

// A JPEG is a row of segments: 0xFF, a marker, a 16-bit length that counts itself, and the content.
namespace jpeg {

constexpr std::uint8_t kSignature[] = {0xFF, 0xD8};
constexpr std::uint8_t kPrefix = 0xFF;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint8_t kApp9 = 0xE9;
constexpr std::size_t kLengthSize = 2;
constexpr std::size_t kHeaderSize = 2 + kLengthSize;

/// Markers 0xC0 to 0xCF start a frame, except for three that hold tables and extensions.
bool startsFrame(std::uint8_t marker) {
  return marker >> 4 == 0xC && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

/// The length of the segment at the front if its marker lies from `first` to `last` and it is whole, else 0.
std::size_t segmentLength(Bytes bytes, std::uint8_t first, std::uint8_t last) {
  if (bytes.size() < kHeaderSize || bytes[0] != kPrefix || bytes[1] < first || bytes[1] > last) return 0;
  // The length field leaves out the two marker bytes: a field of 16 means 18 bytes in all. A field
  // of 0 or 1 gives less than a header and is refused, so callers can subtract `kHeaderSize`
  // without wrapping.
  const std::size_t length = 2 + bigEndian(bytes.subspan(2, kLengthSize));
  return length >= kHeaderSize && length <= bytes.size() ? length : 0;
}

/// A radiometric record is found only behind at most one APP1 segment. Where that is taken, by XMP say, a new
/// EXIF segment has to follow the record.
void keepRecordInPlace(ImageFile& image, Bytes file) {
  constexpr std::size_t kRecordHeaderSize = kHeaderSize + 80;
  const std::size_t taken = segmentLength(image.after, kApp1, kApp1);
  if (taken == 0 || segmentLength(image.after.subspan(taken), kApp2, kApp2) != kRecordHeaderSize) return;
  // `after` is the tail of the file, so the difference in sizes is its offset. With 1000 bytes in
  // the file, 980 in `after` and 100 taken, `at` is 120.
  std::size_t at = file.size() - image.after.size() + taken;
  while (const std::size_t length = segmentLength(file.subspan(at), kApp2, kApp9)) at += length;
  cutOut(image, file, at, at);
}

std::optional<ImageFile> parse(Bytes file) {
  ImageFile image{ImageFile::Format::jpeg};
  std::size_t at = sizeof kSignature;
  cutOut(image, file, at, at);
  // `at` never passes the end, as the signature was checked before and each step stays within the
  // file; otherwise the unsigned subtraction would wrap.
  while (file.size() - at >= kHeaderSize && file[at] == kPrefix) {
    const std::uint8_t marker = file[at + 1];
    if (marker == kPrefix) {  // A fill byte.
      ++at;
      continue;
    }
    const std::size_t length = segmentLength(file.subspan(at), marker, marker);
    if (length == 0) break;
    const Bytes content = file.subspan(at + kHeaderSize, length - kHeaderSize);
    const std::size_t end = at + length;

    if (marker == kStartOfScan) {
      // The views cover the whole file unless a segment was cut out. Testing `exif` instead would
      // miss an EXIF segment whose block is empty.
      const bool hasExifSegment = image.before.size() + image.after.size() < file.size();
      if (!hasExifSegment) keepRecordInPlace(image, file);
      return image.width > 0 ? std::optional(image) : std::nullopt;
    }
    // One byte precedes the height and width: 08 01 E0 02 80 is 480 high and 640 wide.
    if (startsFrame(marker) && content.size() >= 5) {
      image.height = bigEndian(content.subspan(1, 2));
      image.width = bigEndian(content.subspan(3, 2));
    } else if (image.exif.empty() && marker == kApp1 && startsWith(content, kExifSignature)) {
      image.exif = content.subspan(sizeof kExifSignature);
      cutOut(image, file, at, end);
    } else if (image.exif.empty() && marker == kApp0 && image.before.size() == at) {
      // Reached only while `before` ends where this segment starts, so the place moves past an
      // unbroken run at the front.
      cutOut(image, file, end, end);  // JFIF's segments must stay first.
    }
    at = end;
  }
  return std::nullopt;
}

bool appendExif(Buffer& out, Bytes block) {
  const std::size_t length = kLengthSize + sizeof kExifSignature + block.size();
  // The length counts itself and the signature, eight bytes together, so a block can have at most
  // 65527.
  if (length > UINT16_MAX) return false;
  out.insert(out.end(), {kPrefix, kApp1});
  appendBigEndian(out, length, kLengthSize);
  append(out, kExifSignature);
  append(out, block);
  return true;
}

}  // namespace jpeg

// A PNG is a row of chunks: a 32-bit length, a type of four letters, the content and a checksum.
namespace png {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kHeader[] = {'I', 'H', 'D', 'R'};
constexpr std::uint8_t kExif[] = {'e', 'X', 'I', 'f'};
constexpr std::uint8_t kEnd[] = {'I', 'E', 'N', 'D'};
constexpr std::size_t kWordSize = 4;
constexpr std::size_t kFrameSize = 3 * kWordSize;

std::uint32_t crc32(Bytes bytes) {
  constexpr std::uint32_t kPolynomial = 0xEDB88320;
  std::uint32_t crc = UINT32_MAX;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ ((crc & 1) != 0 ? kPolynomial : 0);
  }
  return ~crc;
}

std::optional<ImageFile> parse(Bytes file) {
  ImageFile image{ImageFile::Format::png};
  for (std::size_t at = sizeof kSignature; file.size() - at >= kFrameSize;) {
    const std::size_t length = bigEndian(file.subspan(at, kWordSize));
    // Compared with the room left instead of added to `at`, so that a huge length cannot overflow.
    if (length > file.size() - at - kFrameSize) break;
    const Bytes type = file.subspan(at + kWordSize, kWordSize);
    const Bytes content = file.subspan(at + 2 * kWordSize, length);
    const std::size_t end = at + kFrameSize + length;

    // The first chunk must be the header, and a new EXIF chunk goes right behind it unless an
    // existing one is found.
    if (at == sizeof kSignature) {
      if (!startsWith(type, kHeader) || length < 2 * kWordSize) break;
      image.width = bigEndian(content.first(kWordSize));
      image.height = bigEndian(content.subspan(kWordSize, kWordSize));
      cutOut(image, file, end, end);
    } else if (startsWith(type, kEnd)) {
      return image;
    } else if (image.exif.empty() && startsWith(type, kExif)) {
      image.exif = content;
      cutOut(image, file, at, end);
    }
    at = end;
  }
  return std::nullopt;
}

bool appendExif(Buffer& out, Bytes block) {
  if (block.size() > INT32_MAX) return false;
  appendBigEndian(out, block.size(), kWordSize);
  append(out, kExif);
  append(out, block);
  // The checksum covers type and content but not the length, and these are the last bytes of `out`
  // only until the checksum itself is appended.
  appendBigEndian(out, crc32(Bytes(out).last(kWordSize + block.size())), kWordSize);
  return true;
}

}  // namespace png

}  // namespace

// The format's parser starts behind the signature without checking for it, so it may be called
// only after this match.
std::optional<ImageFile> ImageFile::parse(Bytes file) {
  if (startsWith(file, jpeg::kSignature)) return jpeg::parse(file);
  if (startsWith(file, png::kSignature)) return png::parse(file);
  return std::nullopt;
}

std::optional<Data> ImageFile::withExif(Bytes block) const {
  Buffer out(before.begin(), before.end());
  if (!(format == Format::jpeg ? jpeg::appendExif(out, block) : png::appendExif(out, block)))
    return std::nullopt;
  append(out, after);
  return Data::copyOf(out);
}

}  // namespace talov7
