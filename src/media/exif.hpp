#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "talov7/platform/data.hpp"
#include "talov7/platform/location.hpp"
#include "talov7/platform/value.hpp"

// EXIF in JPEG and PNG files. Both functions are safe on any bytes and give nothing for other files.
namespace talov7::exif {

inline constexpr const char* kGpsKey = "{GPS}";

/// The file with the place in its GPS tags, to single precision. Other tags are kept, and so is every
/// byte outside the EXIF block. Nothing for a place that is not on the globe.
std::optional<Data> withLocation(std::span<const std::uint8_t> file, Coordinate place);

/// "PixelWidth", "PixelHeight", and a dictionary from tag name to value under each of "{TIFF}", "{Exif}"
/// and `kGpsKey` that the file has tags for.
std::optional<Dictionary> properties(std::span<const std::uint8_t> file);

}  // namespace talov7::exif
