// The radiometric JPEG container. An input is a file, which is read, and also packed into.

#include <optional>

#include "harness.hpp"
#include "talov7/kjpeg/coder.hpp"
#include "talov7/kjpeg/jpeg_sdk.hpp"

namespace talov7::fuzz {
namespace {

using namespace kjpeg;
using Photo = std::shared_ptr<TQJPEGAllData>;

constexpr std::uint32_t kLargestFile = 1 << 20;

/// Enough of a JPEG for the coder: SOI, APP0, APP1, a table and EOI.
constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0,    4, 'J', 'F', 0xFF, 0xE1, 0,
                                  4,    'E',  'x',  0xFF, 0xDB, 0, 4,   0,   1,    0xFF, 0xD9};

/// With raw blocks, tables and measurements of about this many entries each.
Photo photoOf(std::size_t blockSize, std::size_t tableLength, std::size_t measurements) {
  Photo photo = TQJPEGAllData::create();
  photo->setKjpegVersion("0.2");
  photo->setFactTempParamVersion("0.1");
  photo->irCameraInfo().setManufacturer("Gr\u00FCn");
  if (blockSize > 0) {
    photo->setImageOrgType(kOrgIrVl);
    photo->irDataInfo().setDataSize(blockSize);
    photo->setIrOriginData(Data::copyOf(Blob(blockSize, 1)));
    photo->vlDataInfo().setDataSize(3);
    photo->setVlOriginData(Data::copyOf(Blob(3, 2)));
  }
  const std::vector<std::uint16_t> table(tableLength, 3);
  photo->factDistTempInfo().setDistLenth(tableLength);
  photo->factDistTempInfo().setDistTable(table.data());
  photo->factDistTempInfo().setNucTLenth(tableLength / 2);
  photo->factDistTempInfo().setNucTTable(table.data());
  photo->calTempInfo().setTempMeasureNum(measurements);
  photo->setTempMessureInfo(std::vector<TQTempMeasureInfo>(measurements, {.label = "Spot"}));
  return photo;
}

std::optional<Blob> pack(const Photo& photo, Bytes jpeg) {
  Ori_File_Data_t file{.file_data = jpeg.data(), .file_len = static_cast<std::uint32_t>(jpeg.size())};
  std::uint32_t size = 0;
  if (kjpeg_coder_get_pack_size(photo->allData(), &file, &size) != kSuccess) return std::nullopt;
  // A half-read record may announce gigabytes that it does not have.
  if (size > kLargestFile) return std::nullopt;
  Blob packed(size);
  if (kjpeg_coder_pack(photo->allData(), &file, packed.data()) != kSuccess) return std::nullopt;
  return packed;
}

bool unpack(Bytes file, const Photo& photo) {
  return kjpeg_coder_unpack_init(file.data(), file.size(), photo->allData()) == kSuccess &&
         kjpeg_coder_unpack(file.data(), file.size(), photo->allData()) == kSuccess;
}

/// A host sees the record after a failure too. These are the getters that follow a pointer or read a text.
void lookAt(const Photo& photo) {
  kjpegAllDataToString(photo->allData());
  photo->kjpegVersion();
  photo->kjpegSign();
  photo->irOriginData();
  photo->tempOriginData();
  photo->vlOriginData();
  photo->tempMessureInfo();
  photo->irCameraInfo().manufacturer();
  photo->vlCameraInfo().fwVersion();
}

void requireRoundTrip(const Blob& packed) {
  const Photo photo = TQJPEGAllData::create();
  require(unpack(packed, photo), "a packed file can be read");
  require(pack(photo, packed) == packed, "packing what was read gives the same file");
}

/// A host may skip the preparation, or hand any bytes to the readers of single segments.
void readIntoAnotherFilesRecord(Bytes file) {
  const Photo photo = photoOf(5, 4, 2);
  kjpeg_coder_unpack(file.data(), file.size(), photo->allData());
  std::uint32_t consumed = 0;
  for (const auto extract :
       {app2_data_extract, app5_data_extract, app6_data_extract, app7_data_extract, app8_data_extract}) {
    extract(file.data(), file.size(), &consumed, photo->allData());
    require(consumed <= file.size(), "a segment ends within its file");
  }
  app9_data_extract(file.data(), file.size(), photo->allData());
  lookAt(photo);
  pack(photo, kJpeg);
}

}  // namespace

std::vector<Data> seeds() {
  std::vector<Data> all = {Data::copyOf(kJpeg)};
  // The last one's raw blocks take two segments.
  for (const Photo& photo : {photoOf(0, 0, 0), photoOf(5, 4, 2), photoOf(65'540, 1, 1)}) {
    all.push_back(Data::copyOf(pack(photo, kJpeg).value()));
  }
  // As editors leave it: a comment and a colour profile in front of the record.
  Blob edited = pack(photoOf(5, 4, 2), kJpeg).value();
  constexpr std::uint8_t kEdits[] = {0xFF, 0xFE, 0,   3,   'x', 0xFF, 0xE2, 0,   16, 'I', 'C', 'C',
                                     '_',  'P',  'R', 'O', 'F', 'I',  'L',  'E', 0,  1,   1};
  edited.insert(edited.begin() + 14, std::begin(kEdits), std::end(kEdits));
  require(unpack(edited, TQJPEGAllData::create()), "the record behind an editor's segments can be read");
  all.push_back(Data::copyOf(edited));
  return all;
}

void run(Bytes input) {
  const Photo photo = TQJPEGAllData::create();
  const bool wasRead = unpack(input, photo);
  lookAt(photo);

  const std::optional<Blob> repacked = pack(photo, kJpeg);
  if (repacked) requireRoundTrip(*repacked);
  if (wasRead && check_data_integrity(photo->allData()) == kSuccess) {
    require(repacked.has_value(), "a complete record that was read can be packed");
  }

  if (const std::optional<Blob> packed = pack(photoOf(5, 4, 2), input)) requireRoundTrip(*packed);
  readIntoAnotherFilesRecord(input);
}

}  // namespace talov7::fuzz
