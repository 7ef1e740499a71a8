/*
 * Copies a caller's text, bytes, tables and correction values into the fields of a record. Tables
 * share one helper, which takes their length from the record itself. The correction values are
 * also kept in a member, even when there is no block to write to.
 */
#include "talov7/kjpeg/accessors.hpp"

#include <algorithm>

#include "kjpeg/buffers.hpp"
#include "kjpeg/text_field.hpp"

namespace talov7 {
namespace {

void setTable(kjpeg::Record* record, const kjpeg::Buffer& table, const std::uint16_t* entries) {
  if (record == nullptr) return;
  // No length comes with the pointer, so `entries` must hold at least the bytes that the record
  // announces. A null pointer becomes an empty table.
  const std::size_t size = entries == nullptr ? 0 : table.announcedSize(*record);
  table.copy(*record, {reinterpret_cast<const std::uint8_t*>(entries), size});
}

}  // namespace

std::string TQBaseData::readText(const kjpeg::TextField& field) {
  return kjpeg::textOf(field);
}

void TQBaseData::writeText(kjpeg::TextField& field, std::string_view text) {
  // Empty text leaves the field as it is, so this cannot clear it.
  if (!text.empty()) kjpeg::storeText(field, text);
}

void TQBaseData::writeBytes(std::span<std::uint8_t> field, std::span<const std::uint8_t> bytes) {
  // Excess bytes are dropped, and a short input leaves the rest alone: 4 bytes into a field of 6
  // keep its last 2.
  std::copy_n(bytes.begin(), std::min(field.size(), bytes.size()), field.begin());
}

void TQFactDistTempInfo::setDistTable(const std::uint16_t* entries) {
  setTable(allData(), kjpeg::kDistTable, entries);
}

void TQFactDistTempInfo::setNucTTable(const std::uint16_t* entries) {
  setTable(allData(), kjpeg::kNucTable, entries);
}

void TQMixParam::setCorrectionAsix(const std::vector<float>& values) {
  if (values.empty()) return;
  correctionAsix_ = values;
  if (block() == nullptr) return;
  // The member keeps all the values, the block only as many as fit.
  const std::size_t count = std::min(values.size(), std::extent_v<decltype(block()->correction_asix)>);
  for (std::size_t i = 0; i < count; ++i) block()->correction_asix[i] = values[i];
}

}  // namespace talov7
