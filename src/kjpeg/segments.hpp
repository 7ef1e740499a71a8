#pragma once

// JPEG application segments: FF, a marker byte, a big-endian length that counts itself, and the payload.
// Nothing here reads outside the bytes that it is given.

#include <algorithm>
#include <optional>
#include <vector>

#include "kjpeg/layout.hpp"

namespace talov7::kjpeg {

inline constexpr std::size_t kSegmentHeadSize = 4;

/// Longer data goes into a run of segments with the same marker.
inline constexpr std::size_t kMaxPayload = 65532;

static_assert((kMaxPayload - kMeasuring.size()) / kMeasurementSize == kMaxMeasurements);

/// The bytes that a payload takes in the file, with the heads of all its segments.
constexpr std::uint64_t runSize(std::uint64_t payload) {
  return payload + kSegmentHeadSize * std::max<std::uint64_t>(1, (payload + kMaxPayload - 1) / kMaxPayload);
}

bool isJpeg(Bytes file);
bool startsWithMarker(Bytes bytes, APP_Section_t marker);
bool startsWithQuantizationTable(Bytes bytes);

/// The payload of the segment at the front; nothing when its length is impossible or leads past the end.
std::optional<Bytes> payloadOf(Bytes bytes);

/// The length of SOI with one APP0 and one APP1 behind it, where present; nothing when one is damaged.
std::optional<std::size_t> get_head_len(Bytes jpeg);

/// A stretch of a file.
struct Extent {
  std::size_t begin = 0;
  std::size_t size = 0;
};

/// The records in a JPEG's header, where editors may have put segments of their own in front of them.
struct Records {
  /// Each from the APP2 segment that holds the record's header to the last segment that belongs to it, in
  /// order. A record is known by its shape: an APP2 of the header's size whose payload begins with the
  /// record's major version, whatever its minor one, followed by the record's APP3 run; no other
  /// application's APP2 looks so (an ICC profile's begins "ICC_PROFILE").
  std::vector<Extent> found;
  /// Whether every segment up to the start of the scan, or to bytes that open no segment, is whole.
  bool sound = true;

  /// Walks the header, never past its end, and reads no segment that it cannot check.
  static Records in(Bytes jpeg);
};

/// Consecutive segments with markers from `first` to `last`, whose payloads count as one.
struct Run {
  Bytes segments;
  std::size_t payloadSize = 0;

  /// The run at the front, which may be empty; nothing when one of its segments is damaged.
  static std::optional<Run> at(Bytes bytes, APP_Section_t first, APP_Section_t last);
};

/// Fills `out` from the run's payload, starting at `offset`; false, copying nothing, when it is too short.
bool app_long_data_extract(const Run& run, std::uint64_t offset, std::span<std::uint8_t> out);

/// Writes the pieces as one payload, in as many segments as it needs, and returns the end.
std::uint8_t* app_insert_long_data(std::uint8_t* out, const std::vector<Bytes>& pieces, APP_Section_t marker);

}  // namespace talov7::kjpeg
