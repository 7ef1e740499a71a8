#include <algorithm>
#include <cstring>

#include "kjpeg/buffers.hpp"
#include "kjpeg/container.hpp"

namespace talov7::kjpeg {
namespace {

constexpr Fault kWrongRawSize{kWrongInput, "extract app3 visual light data failed"};
constexpr Fault kWrongFactorySize{kWrongInput, "extract app4 data failed"};
constexpr Fault kUnprepared{kFailed, "kjpeg_alldata is not prepared for this file"};

/// Copies the slice from where it opens the payload of the segment at the front; false at the file's end.
bool readSlice(const Slice& slice, Bytes bytes, Record& record) {
  if (bytes.size() < kSegmentHeadSize + slice.size()) return false;
  std::copy_n(bytes.data() + kSegmentHeadSize, slice.size(), slice.of(record).data());
  return true;
}

/// Whether the run has exactly the announced blocks. With more, no one could tell where each begins.
bool holdsRawBlocks(const Run& run, const Record& announced) {
  std::uint64_t size = 0;
  for (const Buffer& block : kRawBlocks) {
    if (block.announcedSize(announced) > run.payloadSize) return false;
    size += get_aligned_size(block.announcedSize(announced));
  }
  return size == run.payloadSize;
}

/// Reads the table lengths, each of which stands before its table; true when they account for the run.
bool readTableLengths(const Run& run, Record& record) {
  std::uint64_t offset = kFactory.size();
  for (const Buffer& table : kTables) {
    if (!app_long_data_extract(run, offset, table.lengthField(record))) return false;
    offset += table.lengthWidth + table.announcedSize(record);
  }
  return offset == run.payloadSize;
}

/// Whether `test` holds for each of the five buffers.
template <typename Test>
bool allBuffers(Test test) {
  return std::all_of(std::begin(kRawBlocks), std::end(kRawBlocks), test) &&
         std::all_of(std::begin(kTables), std::end(kTables), test);
}

void fill_list_node(list_node* node, const std::uint8_t* measurements) {
  for (; node != nullptr; node = node->next, measurements += kMeasurementSize) {
    std::memcpy(node, measurements, kMeasurementSize);
  }
}

}  // namespace

Outcome findContainer(Bytes file, Bytes& container) {
  if (!isJpeg(file)) return kNotJpeg;
  const auto head = get_head_len(file);
  if (!head || file.size() < *head + kSegmentHeadSize) return kDamaged;
  // Editors put segments of their own in front of the record. Without a record that can be read, the error
  // names what is wrong with the segment where the SDK puts one.
  // The first record of a version that can be read; without one, the first record of another version.
  const Records records = Records::in(file);
  const auto readable = std::find_if(records.found.begin(), records.found.end(), [&](const Extent& found) {
    return check_version(file.subspan(found.begin + kSegmentHeadSize), kRecordVersion);
  });
  const bool any = !records.found.empty();
  container = file.subspan(readable != records.found.end() ? readable->begin
                           : any                           ? records.found.front().begin
                                                           : *head);
  // A plain JPEG has its first table here, and at a quality near 95 that begins with the version's bytes.
  if (startsWithQuantizationTable(container)) return kWrongVersion;
  if (!check_version(container.subspan(kSegmentHeadSize), kRecordVersion)) return kWrongVersion;
  return {};
}

Outcome survey(Bytes container, Contents& contents) {
  Record& announced = contents.announced;
  if (!readSlice(kHeader, container, announced)) return kDamaged;
  Bytes rest = container.subspan(runSize(kHeader.size()));

  const auto raw = Run::at(rest, kApp3, kApp3);
  if (!raw) return kDamaged;
  if (!holdsRawBlocks(*raw, announced)) return kWrongRawSize;
  contents.raw = *raw;
  rest = rest.subspan(raw->segments.size());

  const auto factory = Run::at(rest, kApp4, kApp4);
  if (!factory || rest.size() < kSegmentHeadSize) return kDamaged;
  if (!check_version(rest.subspan(kSegmentHeadSize), kFactoryVersion)) return kWrongFactoryVersion;
  if (!readTableLengths(*factory, announced)) return kWrongFactorySize;
  contents.factory = *factory;
  rest = rest.subspan(factory->segments.size());

  if (!readSlice(kMeasuring, rest, announced)) return kDamaged;
  std::uint64_t needed = runSize(kMeasuring.size()) + announced.temp_info.temp_measure_num * kMeasurementSize;
  for (const Slice& slice : kClosingSlices) needed += runSize(slice.size());
  if (rest.size() < needed) return kDamaged;
  contents.fromApp5 = rest;
  return {};
}

Outcome prepare(const Contents& contents, Record& record) {
  const auto allocate = [&](const Buffer& buffer) {
    return buffer.allocate(record, buffer.announcedSize(contents.announced));
  };
  if (allBuffers(allocate) && init_list_node(record, contents.announced.temp_info.temp_measure_num))
    return {};
  releaseAll(record);
  return Fault{kFailed, "there is no more space!\n"};
}

Outcome readLongData(const Contents& contents, Record& record) {
  const auto fits = [&](const Buffer& buffer) {
    return buffer.allocated(record).size() == buffer.announcedSize(contents.announced);
  };
  if (!allBuffers(fits)) return kUnprepared;

  // The survey has shown that the runs hold all of this.
  std::uint64_t offset = 0;
  for (const Buffer& block : kRawBlocks) {
    const auto bytes = block.allocated(record);
    app_long_data_extract(contents.raw, offset, bytes);
    offset += get_aligned_size(bytes.size());
  }

  offset = 0;
  const auto readFactory = [&](std::span<std::uint8_t> bytes) {
    app_long_data_extract(contents.factory, offset, bytes);
    offset += bytes.size();
  };
  readFactory(kFactory.of(record));
  for (const Buffer& table : kTables) {
    readFactory(table.lengthField(record));
    readFactory(table.allocated(record));
  }
  return {};
}

Outcome readSection(const Section& section, Bytes bytes, Record& record, std::uint32_t& consumed) {
  const Slice& slice = section.slice;
  if (bytes.size() < kSegmentHeadSize) return kDamaged;
  if (!startsWithMarker(bytes, slice.marker)) return section.wrongMarker;

  // The measurements follow the slice that counts them.
  const bool hasList = slice.marker == kMeasuring.marker;
  if (hasList && !readSlice(slice, bytes, record)) return kDamaged;
  const std::size_t count = hasList ? record.temp_info.temp_measure_num : 0;

  const auto payload = payloadOf(bytes);
  if (!payload || payload->size() != slice.size() + count * kMeasurementSize) {
    return Fault{kWrongInput, section.wrongLength};
  }
  if (hasList) {
    if (!listHasLength(record, count)) return kUnprepared;
    fill_list_node(record.temp_measure_list, payload->data() + slice.size());
  } else {
    readSlice(slice, bytes, record);
  }
  consumed = kSegmentHeadSize + payload->size();
  return {};
}

}  // namespace talov7::kjpeg
