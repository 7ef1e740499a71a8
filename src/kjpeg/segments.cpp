#include "kjpeg/segments.hpp"

namespace talov7::kjpeg {
namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kQuantizationTable = 0xDB;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kFirstRestart = 0xD0;  // The restarts, SOI and EOI: D0 to D9.
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::size_t kMarkerSize = 2;
constexpr std::size_t kLengthSize = 2;

bool startsWithMarkerIn(Bytes bytes, std::uint8_t first, std::uint8_t last) {
  return bytes.size() >= kMarkerSize && bytes[0] == kMarkerPrefix && bytes[1] >= first && bytes[1] <= last;
}

/// Whether the bytes open a segment of the header: one with a length, before the scan.
bool opensHeaderSegment(Bytes bytes) {
  if (bytes.size() < kMarkerSize || bytes[0] != kMarkerPrefix) return false;
  const std::uint8_t marker = bytes[1];
  const bool standsAlone = marker == 0x00 || marker == 0x01 || marker == kMarkerPrefix ||
                           (marker >= kFirstRestart && marker <= kEndOfImage);
  return !standsAlone && marker != kStartOfScan;
}

/// Whether the segment is a record's APP2, of any minor version: the header's size, a version of the
/// record's major number at its start, and the record's APP3 run behind it. A record of another minor
/// version is one all the same, and packing replaces it rather than keeping it beside the new one.
bool holdsRecordHeader(Bytes segment) {
  if (!startsWithMarker(segment, kHeader.marker)) return false;
  const auto payload = payloadOf(segment);
  return payload && payload->size() == kHeader.size() && (*payload)[0] == kRecordVersion.first &&
         startsWithMarker(segment.subspan(kSegmentHeadSize + payload->size()), kApp3);
}

/// Whether a segment may follow one with the marker `last` in a record: runs of APP3 and of APP4, then
/// APP5 to APP9 once each. The record's last segment thus ends it, whatever stands behind.
bool followsInRecord(std::uint8_t marker, std::uint8_t last) {
  return marker >= kApp3 && marker <= kApp9 && (marker > last || (marker == last && marker <= kApp4));
}

}  // namespace

bool isJpeg(Bytes file) {
  return startsWithMarkerIn(file, kStartOfImage, kStartOfImage);
}

bool startsWithMarker(Bytes bytes, APP_Section_t marker) {
  return startsWithMarkerIn(bytes, marker, marker);
}

bool startsWithQuantizationTable(Bytes bytes) {
  return startsWithMarkerIn(bytes, kQuantizationTable, kQuantizationTable);
}

std::optional<Bytes> payloadOf(Bytes bytes) {
  if (bytes.size() < kSegmentHeadSize) return std::nullopt;
  const std::size_t length = bytes[2] << 8 | bytes[3];
  if (length < kLengthSize || kMarkerSize + length > bytes.size()) return std::nullopt;
  return bytes.subspan(kSegmentHeadSize, length - kLengthSize);
}

std::optional<std::size_t> get_head_len(Bytes jpeg) {
  std::size_t length = kMarkerSize;
  for (const APP_Section_t marker : {kApp0, kApp1}) {
    if (!startsWithMarker(jpeg.subspan(length), marker)) continue;
    const auto payload = payloadOf(jpeg.subspan(length));
    if (!payload) return std::nullopt;
    length += kSegmentHeadSize + payload->size();
  }
  return length;
}

Records Records::in(Bytes jpeg) {
  Records records;
  std::uint8_t last = 0;  // The marker of the latest segment of a record that may go on, else 0.
  for (std::size_t at = kMarkerSize; jpeg.size() >= at && opensHeaderSegment(jpeg.subspan(at));) {
    const Bytes rest = jpeg.subspan(at);
    const auto payload = payloadOf(rest);
    if (!payload) {
      records.sound = false;
      break;
    }
    const std::size_t size = kSegmentHeadSize + payload->size();
    const std::uint8_t marker = rest[1];
    if (last != 0 && followsInRecord(marker, last)) {
      records.found.back().size += size;
      last = marker;
    } else if (holdsRecordHeader(rest)) {
      records.found.push_back({at, size});
      last = marker;
    } else {
      last = 0;
    }
    at += size;
  }
  return records;
}

std::optional<Run> Run::at(Bytes bytes, APP_Section_t first, APP_Section_t last) {
  std::size_t length = 0;
  std::size_t payloadSize = 0;
  while (startsWithMarkerIn(bytes.subspan(length), first, last)) {
    const auto payload = payloadOf(bytes.subspan(length));
    if (!payload) return std::nullopt;
    length += kSegmentHeadSize + payload->size();
    payloadSize += payload->size();
  }
  return Run{bytes.first(length), payloadSize};
}

bool app_long_data_extract(const Run& run, std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset > run.payloadSize || out.size() > run.payloadSize - offset) return false;
  for (Bytes rest = run.segments; !out.empty();) {
    const Bytes payload = *payloadOf(rest);
    rest = rest.subspan(kSegmentHeadSize + payload.size());
    const std::size_t skipped = std::min(offset, payload.size());
    const std::size_t count = std::min(out.size(), payload.size() - skipped);
    std::copy_n(payload.data() + skipped, count, out.data());
    offset -= skipped;
    out = out.subspan(count);
  }
  return true;
}

std::uint8_t* app_insert_long_data(std::uint8_t* out, const std::vector<Bytes>& pieces,
                                   APP_Section_t marker) {
  std::size_t unplaced = 0;
  for (const Bytes piece : pieces) unplaced += piece.size();

  std::size_t room = 0;
  const auto openSegment = [&] {
    room = std::min(unplaced, kMaxPayload);
    unplaced -= room;
    *out++ = kMarkerPrefix;
    *out++ = marker;
    *out++ = static_cast<std::uint8_t>((room + kLengthSize) >> 8);
    *out++ = static_cast<std::uint8_t>(room + kLengthSize);
  };

  openSegment();
  for (Bytes piece : pieces) {
    while (!piece.empty()) {
      if (room == 0) openSegment();
      const std::size_t count = std::min(room, piece.size());
      out = std::copy_n(piece.data(), count, out);
      room -= count;
      piece = piece.subspan(count);
    }
  }
  return out;
}

}  // namespace talov7::kjpeg
