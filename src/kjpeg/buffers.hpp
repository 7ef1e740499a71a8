#pragma once

// The memory that a record points at. The record's layout has no room to say which of it is the record's
// own or how long it really is, so a table beside the records does. A pointer that the table does not know is
// the host's: it is taken at its word and never freed.

#include "kjpeg/layout.hpp"
#include "talov7/platform/data.hpp"

namespace talov7::kjpeg {

/// One of a record's five buffers, by the places of its pointer and its length.
struct Buffer {
  std::size_t pointerAt;
  std::size_t lengthAt;
  std::size_t lengthWidth;  ///< Of the length field, in bytes.
  std::size_t entrySize;    ///< The bytes in each unit of the length.

  /// The bytes that the record says it has.
  std::uint64_t announcedSize(const Record& record) const;

  /// The field that holds the length.
  Bytes lengthField(const Record& record) const;
  std::span<std::uint8_t> lengthField(Record& record) const;

  bool isPresent(const Record& record) const;

  /// The announced bytes as far as they exist.
  Bytes bytes(const Record& record) const;
  bool isComplete(const Record& record) const { return bytes(record).size() == announcedSize(record); }

  /// The memory that `allocate` gave the record; empty when the record points elsewhere.
  std::span<std::uint8_t> allocated(Record& record) const;

  /// Each of these lets go of the buffer that the record had, and leaves the length as it is. The new one
  /// is: zero bytes (false without memory), a copy (likewise), the data's own bytes, or none.
  bool allocate(Record& record, std::size_t size) const;
  bool copy(Record& record, Bytes source) const;
  void borrow(Record& record, const Data& data) const;
  void release(Record& record) const;
};

inline constexpr Buffer kIrBlock{offsetof(Record, ir_data), offsetof(Record, ir_data_info.data_size), 8, 1};
inline constexpr Buffer kTempBlock{offsetof(Record, temp_data), offsetof(Record, temp_data_info.data_size), 8,
                                   1};
inline constexpr Buffer kVlBlock{offsetof(Record, vl_data), offsetof(Record, vl_data_info.data_size), 8, 1};
inline constexpr Buffer kDistTable{offsetof(Record, fact_temp_param.cal_temp_info.dist_table),
                                   offsetof(Record, fact_temp_param.cal_temp_info.dist_table_len), 4, 2};
inline constexpr Buffer kNucTable{offsetof(Record, fact_temp_param.cal_temp_info.nuc_t_table),
                                  offsetof(Record, fact_temp_param.cal_temp_info.nuc_t_table_len), 4, 2};

/// In the file's order.
inline constexpr Buffer kRawBlocks[] = {kIrBlock, kTempBlock, kVlBlock};
inline constexpr Buffer kTables[] = {kDistTable, kNucTable};

/// Replaces the record's list by `count` zeroed nodes of its own; false, leaving none, without memory.
bool init_list_node(Record& record, std::size_t count);

/// Whether the list has exactly `count` nodes. It ends also when the list does not.
bool listHasLength(const Record& record, std::size_t count);

/// A plain record may be moved like any struct, so its memory belongs to whichever record points at it. That
/// of a pinned record belongs to it alone, and any other record that points at it only borrows it. Pin a
/// record while it has no memory, and release it before it is unpinned.
void pin(const Record& record);
void unpin(const Record& record);

/// Lets go of all five buffers and the list.
void releaseAll(Record& record);

}  // namespace talov7::kjpeg
