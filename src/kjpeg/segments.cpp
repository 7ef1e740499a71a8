#include "kjpeg/segments.hpp"

namespace talov7::kjpeg {
namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kQuantizationTable = 0xDB;
constexpr std::size_t kMarkerSize = 2;
constexpr std::size_t kLengthSize = 2;

bool startsWithMarkerIn(Bytes bytes, std::uint8_t first, std::uint8_t last) {
  return bytes.size() >= kMarkerSize && bytes[0] == kMarkerPrefix && bytes[1] >= first && bytes[1] <= last;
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

std::optional<std::size_t> get_file_replace_len(Bytes bytes) {
  const auto run = Run::at(bytes, kApp2, kApp9);
  if (!run) return std::nullopt;
  return run->segments.size();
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
