// Reading EXIF and writing a place into it. An input is tried as a file, and as the EXIF block of a good one.

#include "media/exif.hpp"

#include <libexif/exif-data.h>

#include <cstdlib>

#include "harness.hpp"
#include "media/image_file.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/image.hpp"

namespace talov7::fuzz {
namespace {

const std::vector<Data>& plainFiles() {
  static Immortal<std::vector<Data>> both([] {
    const Image pixel = Image::fromRgba(1, 1, Data::copyOf(Blob(4, 255))).value();
    return std::vector{pixel.encodeJpeg(1).value(), pixel.encodePng().value()};
  }());
  return *both;
}

/// A block with every tag from `first` to `last` that libexif knows, since each is printed in its own way.
Data blockOfTags(int first, int last, ExifByteOrder order) {
  ExifData* tags = exif_data_new();
  exif_data_set_byte_order(tags, order);
  for (const ExifIfd directory : {EXIF_IFD_0, EXIF_IFD_EXIF, EXIF_IFD_GPS}) {
    for (int number = first; number <= last; ++number) {
      const auto tag = static_cast<ExifTag>(number);
      // The time is left out, because libexif would fill in the present.
      const char* name = exif_tag_get_name_in_ifd(tag, directory);
      if (name == nullptr || std::string_view(name).starts_with("DateTime")) continue;
      ExifEntry* entry = exif_entry_new();
      exif_content_add_entry(tags->ifd[directory], entry);
      exif_entry_initialize(entry, tag);
      if (entry->size == 0) exif_content_remove_entry(tags->ifd[directory], entry);
      exif_entry_unref(entry);
    }
  }
  unsigned char* segment = nullptr;
  unsigned size = 0;
  exif_data_save_data(tags, &segment, &size);
  const Data block = Data::copyOf(Bytes(segment, size).subspan(sizeof kExifSignature));
  std::free(segment);
  exif_data_unref(tags);
  return block;
}

void tryFile(Bytes file) {
  const Value before = exif::properties(file).value_or(Dictionary());
  before.toJson();

  const std::optional<Data> tagged = exif::withLocation(file, {-33.5, 151.25});
  if (!tagged) return;
  const Value after = exif::properties(tagged->bytes()).value_or(Dictionary());
  const Value& gps = after[exif::kGpsKey];
  require(gps["Latitude"] == 33.5 && gps["LatitudeRef"] == "S" && gps["Longitude"] == 151.25 &&
              gps["LongitudeRef"] == "E",
          "a place that was written is read back");
  require(after["PixelWidth"] == before["PixelWidth"] && after["PixelHeight"] == before["PixelHeight"],
          "the picture keeps its size");
}

}  // namespace

std::vector<Data> seeds() {
  std::vector<Data> all = {blockOfTags(0, 0x0FFF, EXIF_BYTE_ORDER_INTEL),
                           blockOfTags(0x1000, 0x9FFF, EXIF_BYTE_ORDER_MOTOROLA),
                           blockOfTags(0xA000, 0xFFFF, EXIF_BYTE_ORDER_INTEL)};
  for (const Data& plain : plainFiles()) {
    const Data tagged = exif::withLocation(plain.bytes(), {1.5, -2.5}).value();
    all.insert(all.end(), {plain, tagged, Data::copyOf(ImageFile::parse(tagged.bytes())->exif)});
  }
  return all;
}

void run(Bytes input) {
  tryFile(input);
  for (const Data& plain : plainFiles()) {
    if (const auto file = ImageFile::parse(plain.bytes())->withExif(input)) tryFile(file->bytes());
  }
}

}  // namespace talov7::fuzz
