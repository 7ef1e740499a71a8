#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "talov7/kjpeg/accessors.hpp"

namespace talov7::test {

using Blob = std::vector<std::uint8_t>;

/// Bytes without a pattern; the same for the same seed.
Blob noise(std::size_t size, unsigned seed);

/// How much a record holds: bytes of the raw blocks, entries of the tables, and measurements.
struct Shape {
  std::size_t ir = 100, temp = 0, vl = 50;
  std::size_t dist = 10, nuc = 3;
  std::size_t measurements = 2;
};

/// A record that can be packed, with noise in every other byte, reserved ones too.
std::shared_ptr<TQJPEGAllData> filledRecord(const Shape& shape = {});

/// All that a file keeps of a record: its bytes without the pointers, then what those point at.
Blob contentOf(const kjpeg::Kjpeg_AllData_t& record);

/// `count` of the record's bytes.
Blob bytesAt(const kjpeg::Kjpeg_AllData_t& record, std::size_t offset, std::size_t count);

Blob joined(std::initializer_list<Blob> parts);

}  // namespace talov7::test
