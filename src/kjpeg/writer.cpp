/*
 * Packs a record into a JPEG in steps that depend on each other. divideFile comes first: it splits
 * the source into the part before the record, the old records to drop and the rest, and
 * measurePacked adds those lengths to the record's own. writePacked then fills a buffer of the
 * measured length without checking bounds, so the record, the file and the list of old records
 * must stay unchanged between the steps. The segments come out in the order in which survey reads
 * them.
 */
#include <algorithm>
#include <vector>

#include "kjpeg/buffers.hpp"
#include "kjpeg/container.hpp"

namespace talov7::kjpeg {
namespace {

constexpr Fault kTooLarge{kWrongInput, "the packed file would not be below 4 GiB"};

/// A raw block and the values of `image_org_type` that demand it.
struct Demand {
  Buffer block;
  // Exactly the types whose image includes the block. kOrgIrTempVl stands in all three rows and so
  // demands every block; a type in no row demands none.
  ImageOrgType types[4];
  const char* whenMissing;
};

constexpr Demand kDemands[] = {
    {kIrBlock, {kOrgIr, kOrgIrTemp, kOrgIrVl, kOrgIrTempVl}, "ir_data is NULL or ir data size is zero"},
    {kTempBlock,
     {kOrgTemp, kOrgIrTemp, kOrgTempVl, kOrgIrTempVl},
     "temp_data is NULL or temp data size is zero"},
    {kVlBlock, {kOrgVl, kOrgIrVl, kOrgTempVl, kOrgIrTempVl}, "vl_data is NULL or vl data size is zero"},
};

// measurePacked counts the sizes that the record announces, while the pieces are taken from
// memory. Both must agree, or the output would not have the measured length.
Outcome checkMemory(const Record& record) {
  for (const Buffer& block : kRawBlocks) {
    if (!block.isComplete(record)) return Fault{kFailed, "app3 write temp data failed"};
  }
  for (const Buffer& table : kTables) {
    if (!table.isComplete(record)) return Fault{kFailed, "app4 write temp data failed"};
  }
  // One node too many would add 116 bytes that nobody measured, and one too few would leave a
  // count that readSection rejects.
  if (!listHasLength(record, record.temp_info.temp_measure_num)) {
    return Fault{kWrongInput, "temp_measure_num differs from temp_measure_list"};
  }
  return {};
}

std::vector<Bytes> rawPieces(const Record& record) {
  // Static because the pieces only point to these bytes and are used after this function returns.
  static constexpr std::uint8_t kZeros[kBlockAlignment] = {};
  std::vector<Bytes> pieces;
  for (const Buffer& block : kRawBlocks) {
    const Bytes bytes = block.bytes(record);
    pieces.push_back(bytes);
    // A block of 100 bytes gets 28 zeros. One whose size is already a multiple of 64, or zero,
    // gets an empty piece, which writes nothing.
    pieces.emplace_back(kZeros, get_aligned_size(bytes.size()) - bytes.size());
  }
  return pieces;
}

std::vector<Bytes> factoryPieces(const Record& record) {
  std::vector<Bytes> pieces{kFactory.of(record)};
  for (const Buffer& table : kTables) {
    // The length goes before its table, since readTableLengths needs it to find where the next one
    // starts.
    pieces.push_back(table.lengthField(record));
    pieces.push_back(table.bytes(record));
  }
  return pieces;
}

std::vector<Bytes> measuringPieces(const Record& record) {
  std::vector<Bytes> pieces{kMeasuring.of(record)};
  for (const list_node* node = record.temp_measure_list; node != nullptr; node = node->next) {
    // The stored part ends before the next pointer, so no memory address reaches the file.
    pieces.emplace_back(reinterpret_cast<const std::uint8_t*>(node), kMeasurementSize);
  }
  return pieces;
}

}  // namespace

// In a file of 1000 bytes with one record of 300 at 200, head_len is 200, replace_len 300 and
// rest_len 500. On failure neither the lengths nor the list are touched.
Outcome divideFile(Ori_File_Data_t& file, std::vector<Extent>& replaced) {
  const Bytes bytes(file.file_data, file.file_len);
  if (!isJpeg(bytes)) return kNotJpeg;
  const auto head = get_head_len(bytes);
  Records records = Records::in(bytes);
  if (!head || !records.sound) return kDamaged;

  // The new record takes the place of the first old one, and none of the others stays, so that packing
  // never doubles a file, also one that an editor has changed.
  file.head_len = records.found.empty() ? *head : records.found.front().begin;
  file.replace_len = 0;
  for (const Extent& old : records.found) file.replace_len += old.size;
  // Includes segments of other applications that stand between old records. It can't go below
  // zero, as the extents don't overlap and none begins before head_len.
  file.rest_len = file.file_len - file.head_len - file.replace_len;
  // Moved last, because the lengths above are still computed from the list.
  replaced = std::move(records.found);
  return {};
}

// Refuses to pack what findContainer or survey would later reject for its version.
Outcome checkVersions(const Record& record) {
  if (!check_version(record.kjpeg_version, kRecordVersion)) return kWrongVersion;
  if (!check_version(record.fact_temp_param.fact_temp_param_version, kFactoryVersion))
    return kWrongFactoryVersion;
  return {};
}

Outcome checkDemandedBlocks(const Record& record) {
  for (const auto& [block, types, whenMissing] : kDemands) {
    const bool demanded = std::count(std::begin(types), std::end(types), record.image_org_type) != 0;
    if (demanded && block.bytes(record).empty()) return Fault{kFailed, whenMissing};
  }
  return {};
}

Outcome measurePacked(const Record& record, const Ori_File_Data_t& file, std::uint32_t& length) {
  const std::size_t count = record.temp_info.temp_measure_num;
  // The limit keeps APP5 in a single segment, which readSection expects: (65532 - 42) / 116 gives
  // 564.
  if (count > kMaxMeasurements) return Fault{kWrongInput, "temp_measure_num is too large"};

  std::uint64_t raw = 0;
  for (const Buffer& block : kRawBlocks) {
    // Bounding each block to 32 bits first keeps the 64-bit sum from wrapping and passing the
    // check on the total.
    if (block.announcedSize(record) > UINT32_MAX) return kTooLarge;
    raw += get_aligned_size(block.announcedSize(record));
  }
  std::uint64_t factory = kFactory.size();
  for (const Buffer& table : kTables) factory += table.lengthWidth + table.announcedSize(record);

  // runSize adds 4 bytes per segment: 100000 raw bytes need two, so they take 100008. An empty run
  // still costs one head, as app_insert_long_data opens a segment in any case.
  std::uint64_t total = file.head_len + runSize(kHeader.size()) + runSize(raw) + runSize(factory) +
                        runSize(kMeasuring.size() + count * kMeasurementSize) + file.rest_len;
  for (const Slice& slice : kClosingSlices) total += runSize(slice.size());
  if (total > UINT32_MAX) return kTooLarge;
  length = total;
  return {};
}

Outcome writePacked(const Record& record, const Ori_File_Data_t& file, const std::vector<Extent>& replaced,
                    std::uint8_t* out) {
  // Has to come before the first write, so that a refused record leaves the output untouched.
  if (const Outcome fault = checkMemory(record)) return fault;
  out = std::copy_n(file.file_data, file.head_len, out);
  out = app_insert_long_data(out, {kHeader.of(record)}, kHeader.marker);
  out = app_insert_long_data(out, rawPieces(record), kApp3);
  out = app_insert_long_data(out, factoryPieces(record), kFactory.marker);
  out = app_insert_long_data(out, measuringPieces(record), kMeasuring.marker);
  for (const Slice& slice : kClosingSlices) out = app_insert_long_data(out, {slice.of(record)}, slice.marker);
  // Everything else follows in its order: what other applications wrote stays theirs.
  std::size_t kept = file.head_len;
  // Copies what lies between the old records and skips the records themselves. The first pass
  // copies nothing, because head_len is where the first one begins.
  for (const Extent& old : replaced) {
    out = std::copy(file.file_data + kept, file.file_data + old.begin, out);
    kept = old.begin + old.size;
  }
  // The tail, with the image data. Without old records this is everything from head_len on.
  std::copy(file.file_data + kept, file.file_data + file.file_len, out);
  return {};
}

}  // namespace talov7::kjpeg
