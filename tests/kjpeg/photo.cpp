/*
 * Builds the records that the tests pack, and flattens a record into bytes so that two can be
 * compared. Filling and flattening go through the same byte ranges, raw blocks, tables and
 * measurement list, so a part added to one has to be added to the other. Pointers are left out,
 * because their values differ between records of equal content.
 */
#include "kjpeg/photo.hpp"

#include <cstring>
#include <random>

namespace talov7::test {
namespace {

struct Range {
  std::size_t begin, end;
};
// Half-open byte ranges of the record. The gaps, 24 bytes at 80 and 8 bytes at 315, 327 and 377,
// belong to pointers; noise there would make them point anywhere. The offsets hold for 8-byte
// pointers.
constexpr Range kBetweenPointers[] = {{0, 80}, {104, 315}, {323, 327}, {335, 377}, {385, 1409}};
// Must end before a node's next pointer, which the loops still follow after filling or copying
// these bytes.
constexpr std::size_t kMeasurementBytes = 116;

}  // namespace

Blob noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Blob bytes(size);
  for (std::uint8_t& byte : bytes) byte = random();
  return bytes;
}

std::shared_ptr<TQJPEGAllData> filledRecord(const Shape& shape) {
  auto photo = TQJPEGAllData::create();
  unsigned seed = 0;
  // A new seed for each part gives the parts different bytes, so mixing up two of them shows in a
  // comparison.
  const auto fill = [&](void* target, std::size_t size) {
    std::memcpy(target, noise(size, ++seed).data(), size);
  };
  for (const auto [begin, end] : kBetweenPointers)
    fill(reinterpret_cast<char*>(photo->allData()) + begin, end - begin);

  // The setters come after the noise, which would otherwise overwrite the version, type and sizes
  // with random values.
  photo->setKjpegVersion("0.2.7.9");
  photo->setFactTempParamVersion("0.1.5.3");
  photo->setImageOrgType(kjpeg::kOrgNone);
  // Sizes are set even when zero, since the noise has left random numbers in them.
  photo->irDataInfo().setDataSize(shape.ir);
  photo->tempDataInfo().setDataSize(shape.temp);
  photo->vlDataInfo().setDataSize(shape.vl);
  if (shape.ir > 0) photo->setIrOriginData(Data::copyOf(noise(shape.ir, ++seed)));
  if (shape.temp > 0) photo->setTempOriginData(Data::copyOf(noise(shape.temp, ++seed)));
  if (shape.vl > 0) photo->setVlOriginData(Data::copyOf(noise(shape.vl, ++seed)));

  TQFactDistTempInfo& tables = photo->factDistTempInfo();
  tables.setDistLenth(shape.dist);
  tables.setNucTLenth(shape.nuc);
  // Lengths count entries of two bytes, so 10 entries take 20 bytes. The setter gets a bare
  // pointer, so the length has to be set first; the buffer itself lasts only until the end of this
  // statement.
  tables.setDistTable(Data::copyOf(noise(2 * shape.dist, ++seed)).samples().data());
  tables.setNucTTable(Data::copyOf(noise(2 * shape.nuc, ++seed)).samples().data());

  photo->calTempInfo().setTempMeasureNum(shape.measurements);
  photo->setTempMessureInfo(std::vector<TQTempMeasureInfo>(shape.measurements));
  for (auto* node = photo->allData()->temp_measure_list; node; node = node->next)
    fill(node, kMeasurementBytes);
  return photo;
}

Blob contentOf(const kjpeg::Kjpeg_AllData_t& record) {
  Blob content;
  const auto append = [&](const void* bytes, std::size_t size) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    // A packed record has null tables with lengths above zero, so the pointer decides, not the
    // size.
    if (first != nullptr) content.insert(content.end(), first, first + size);
  };
  for (const auto [begin, end] : kBetweenPointers)
    append(reinterpret_cast<const char*>(&record) + begin, end - begin);
  append(record.ir_data, record.ir_data_info.data_size);
  append(record.temp_data, record.temp_data_info.data_size);
  append(record.vl_data, record.vl_data_info.data_size);
  const kjpeg::CalTempInfo& tables = record.fact_temp_param.cal_temp_info;
  append(tables.dist_table, std::size_t{2} * tables.dist_table_len);
  append(tables.nuc_t_table, std::size_t{2} * tables.nuc_t_table_len);
  for (const auto* node = record.temp_measure_list; node; node = node->next) append(node, kMeasurementBytes);
  return content;
}

Blob bytesAt(const kjpeg::Kjpeg_AllData_t& record, std::size_t offset, std::size_t count) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(&record) + offset;
  return {first, first + count};
}

Blob joined(std::initializer_list<Blob> parts) {
  Blob whole;
  for (const Blob& part : parts) whole.insert(whole.end(), part.begin(), part.end());
  return whole;
}

}  // namespace talov7::test
