#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "talov7/platform/data.hpp"

namespace talov7 {

/// The structure of a JPEG or PNG file, as far as needed to read its EXIF block and to exchange it
/// without touching the picture. It refers to the file's bytes and does not own them.
struct ImageFile {
  using Bytes = std::span<const std::uint8_t>;

  enum class Format { jpeg, png };

  Format format = Format::jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  /// The EXIF block from its TIFF header on; empty when the file has none.
  Bytes exif;

  /// The file around the segment or chunk that holds that block, or around the place for one.
  Bytes before;
  Bytes after;

  /// Nothing for any other file, and for one whose structure is damaged. Safe on any bytes.
  static std::optional<ImageFile> parse(Bytes file);

  /// The file with this EXIF block; nothing when the block is too large for the format.
  std::optional<Data> withExif(Bytes block) const;
};

/// What precedes the TIFF header in a JPEG's EXIF segment.
inline constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};

}  // namespace talov7
