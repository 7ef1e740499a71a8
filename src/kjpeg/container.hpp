#pragma once

// Writing and reading the container. These functions only name what went wrong; the coder's public
// functions print it.

#include <optional>

#include "kjpeg/segments.hpp"
#include "talov7/kjpeg/coder.hpp"

namespace talov7::kjpeg {

struct Fault {
  Result code;
  const char* text;
};

/// Empty when all is well.
using Outcome = std::optional<Fault>;

inline constexpr Fault kNotJpeg{kWrongInput, "it is not a jpeg image file array"};
inline constexpr Fault kDamaged{kWrongInput, "a segment is cut short or its len is error"};
inline constexpr Fault kWrongVersion{kWrongInput, "current kjpeg_version not supported"};
inline constexpr Fault kWrongFactoryVersion{kWrongInput, "current fact_temp_param_version not supported"};

// Writing.

/// Fills the descriptor's three lengths from its file, and tells where its old records stand.
Outcome divideFile(Ori_File_Data_t& file, std::vector<Extent>& replaced);

Outcome checkVersions(const Record& record);

/// Whether the raw blocks that the record's type demands are there.
Outcome checkDemandedBlocks(const Record& record);

/// The length of the packed file; a fault when the format cannot hold the record.
Outcome measurePacked(const Record& record, const Ori_File_Data_t& file, std::uint32_t& length);

/// Writes the packed file in place of the old records, or nothing when the record's sizes and count are not
/// backed by its memory.
Outcome writePacked(const Record& record, const Ori_File_Data_t& file, const std::vector<Extent>& replaced,
                    std::uint8_t* out);

// Reading.

/// Where the long data lies in a packed file that holds all it announces.
struct Contents {
  /// The header, the table lengths and the number of measurements; no pointers.
  Record announced{};
  Run raw;
  Run factory;
  Bytes fromApp5;
};

/// Sets `container` to the file from its APP2 segment on, when that is of a version that can be read.
Outcome findContainer(Bytes file, Bytes& container);

/// Checks every size that the container announces against the file.
Outcome survey(Bytes container, Contents& contents);

/// Gives the record memory for the contents; after a fault it has none.
Outcome prepare(const Contents& contents, Record& record);

/// Reads APP3 and APP4 into a prepared record.
Outcome readLongData(const Contents& contents, Record& record);

/// A segment that stands alone, with what is said of it when it is wrong.
struct Section {
  Slice slice;
  Fault wrongMarker;
  const char* wrongLength;
  const char* nullArgument;
};

/// Reads the segment at the front of `bytes` and tells its whole length.
Outcome readSection(const Section& section, Bytes bytes, Record& record, std::uint32_t& consumed);

}  // namespace talov7::kjpeg
