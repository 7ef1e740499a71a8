#include "media/exif.hpp"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "media/image_file.hpp"

namespace talov7::exif {
namespace {

using Bytes = std::span<const std::uint8_t>;
using Entry = std::unique_ptr<ExifEntry, decltype(&exif_entry_unref)>;
using Tags = std::unique_ptr<ExifData, decltype(&exif_data_unref)>;

constexpr std::size_t kRationalSize = 8;
constexpr std::uint8_t kGpsVersion[] = {2, 2, 0, 0};

/// One of the two angles of a place: the tags of its size and its side, and the letters of the sides.
struct Axis {
  int angleTag;
  int sideTag;
  std::uint8_t positive;
  std::uint8_t negative;
  double limit;
};

constexpr Axis kLatitude = {EXIF_TAG_GPS_LATITUDE, EXIF_TAG_GPS_LATITUDE_REF, 'N', 'S', 90};
constexpr Axis kLongitude = {EXIF_TAG_GPS_LONGITUDE, EXIF_TAG_GPS_LONGITUDE_REF, 'E', 'W', 180};

/// The block's tags just as they are: left alone, libexif would drop and add some.
Tags load(Bytes block) {
  Tags tags(exif_data_new(), exif_data_unref);
  if (!tags) return tags;
  exif_data_unset_option(tags.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_unset_option(tags.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_option(tags.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  if (!block.empty()) {
    std::vector<std::uint8_t> segment(sizeof kExifSignature + block.size());
    std::copy(block.begin(), block.end(),
              std::copy_n(kExifSignature, sizeof kExifSignature, segment.begin()));
    exif_data_load_data(tags.get(), segment.data(), static_cast<unsigned>(segment.size()));
  }
  return tags;
}

/// The tags that EXIF asks of every JPEG, with their default values.
void addMandatoryTags(const Tags& tags) {
  for (const ExifTag tag :
       {EXIF_TAG_X_RESOLUTION, EXIF_TAG_Y_RESOLUTION, EXIF_TAG_RESOLUTION_UNIT, EXIF_TAG_YCBCR_POSITIONING}) {
    const Entry entry(exif_entry_new(), exif_entry_unref);
    if (!entry) return;
    entry->tag = tag;
    exif_content_add_entry(tags->ifd[EXIF_IFD_0], entry.get());
    exif_entry_initialize(entry.get(), tag);
  }
}

ExifEntry* findGpsTag(const Tags& tags, int tag) {
  return exif_content_get_entry(tags->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(tag));
}

bool setGpsTag(const Tags& tags, int tag, ExifFormat format, Bytes value) {
  ExifContent* gps = tags->ifd[EXIF_IFD_GPS];
  if (ExifEntry* old = findGpsTag(tags, tag)) exif_content_remove_entry(gps, old);
  const Entry entry(exif_entry_new(), exif_entry_unref);
  if (!entry) return false;
  entry->data = static_cast<unsigned char*>(std::malloc(value.size()));  // The entry frees it.
  if (entry->data == nullptr) return false;
  std::copy(value.begin(), value.end(), entry->data);
  entry->size = value.size();
  entry->tag = static_cast<ExifTag>(tag);
  entry->format = format;
  entry->components = value.size() / exif_format_get_size(format);
  exif_content_add_entry(gps, entry.get());
  return entry->parent == gps;
}

/// Writes the side and the degrees, minutes and seconds. Splitting a whole number of microseconds of arc
/// keeps rounding from making a 60th second.
bool setAngle(const Tags& tags, const Axis& axis, double degrees) {
  if (!(std::abs(degrees) <= axis.limit)) return false;
  constexpr std::uint64_t kSecond = 1'000'000;
  constexpr std::uint64_t kMinute = 60 * kSecond;
  constexpr std::uint64_t kDegree = 60 * kMinute;
  const std::uint64_t total = std::llround(double{std::abs(static_cast<float>(degrees))} * kDegree);
  const ExifRational fields[] = {{static_cast<ExifLong>(total / kDegree), 1},
                                 {static_cast<ExifLong>(total % kDegree / kMinute), 1},
                                 {static_cast<ExifLong>(total % kMinute), kSecond}};
  std::uint8_t angle[std::size(fields) * kRationalSize];
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    exif_set_rational(&angle[i * kRationalSize], exif_data_get_byte_order(tags.get()), fields[i]);
  }
  const std::uint8_t side[] = {degrees < 0 ? axis.negative : axis.positive, 0};
  return setGpsTag(tags, axis.sideTag, EXIF_FORMAT_ASCII, side) &&
         setGpsTag(tags, axis.angleTag, EXIF_FORMAT_RATIONAL, angle);
}

/// A fraction, or the sum of degrees, minutes and seconds.
double sexagesimal(Bytes rationals, ExifByteOrder order) {
  double sum = 0;
  for (double unit = 1; rationals.size() >= kRationalSize; unit *= 60) {
    const ExifRational field = exif_get_rational(rationals.data(), order);
    if (field.denominator != 0) sum += field.numerator / (unit * field.denominator);
    rationals = rationals.subspan(kRationalSize);
  }
  return sum;
}

Value valueOf(ExifEntry& entry, ExifIfd directory, ExifByteOrder order) {
  const Bytes bytes(entry.data, entry.size);
  const int tag = entry.tag;
  const bool isAngle = directory == EXIF_IFD_GPS && (tag == kLatitude.angleTag || tag == kLongitude.angleTag);
  if (entry.format == EXIF_FORMAT_ASCII)
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
  if (entry.format == EXIF_FORMAT_RATIONAL && (isAngle || entry.components == 1))
    return sexagesimal(bytes, order);
  char text[256] = {};
  exif_entry_get_value(&entry, text, sizeof text);
  return std::string(text);
}

Dictionary dictionaryOf(const Tags& tags, ExifIfd directory) {
  constexpr std::string_view kGpsPrefix = "GPS";
  const ExifContent& content = *tags->ifd[directory];
  Dictionary dictionary;
  for (ExifEntry* entry : std::span(content.entries, content.count)) {
    const char* known = exif_tag_get_name_in_ifd(entry->tag, directory);
    if (known == nullptr || entry->data == nullptr) continue;
    std::string_view name = known;
    if (name.starts_with(kGpsPrefix)) name.remove_prefix(kGpsPrefix.size());
    dictionary.emplace(name, valueOf(*entry, directory, exif_data_get_byte_order(tags.get())));
  }
  return dictionary;
}

}  // namespace

std::optional<Data> withLocation(Bytes file, Coordinate place) {
  const std::optional<ImageFile> image = ImageFile::parse(file);
  if (!image) return std::nullopt;
  const Tags tags = load(image->exif);
  if (!tags || !setAngle(tags, kLatitude, place.latitude) || !setAngle(tags, kLongitude, place.longitude)) {
    return std::nullopt;
  }
  if (findGpsTag(tags, EXIF_TAG_GPS_VERSION_ID) == nullptr &&
      !setGpsTag(tags, EXIF_TAG_GPS_VERSION_ID, EXIF_FORMAT_BYTE, kGpsVersion)) {
    return std::nullopt;
  }
  if (image->exif.empty() && image->format == ImageFile::Format::jpeg) addMandatoryTags(tags);

  unsigned char* segment = nullptr;
  unsigned size = 0;
  exif_data_save_data(tags.get(), &segment, &size);
  const std::unique_ptr<unsigned char, decltype(&std::free)> owner(segment, std::free);
  if (segment == nullptr || size <= sizeof kExifSignature) return std::nullopt;
  return image->withExif(Bytes(segment, size).subspan(sizeof kExifSignature));
}

std::optional<Dictionary> properties(Bytes file) {
  constexpr std::pair<const char*, ExifIfd> kDirectories[] = {
      {"{TIFF}", EXIF_IFD_0}, {"{Exif}", EXIF_IFD_EXIF}, {kGpsKey, EXIF_IFD_GPS}};
  const std::optional<ImageFile> image = ImageFile::parse(file);
  if (!image) return std::nullopt;
  const Tags tags = load(image->exif);
  if (!tags) return std::nullopt;
  Dictionary all = {{"PixelWidth", image->width}, {"PixelHeight", image->height}};
  for (const auto& [key, directory] : kDirectories) {
    if (Dictionary entries = dictionaryOf(tags, directory); !entries.empty()) all[key] = std::move(entries);
  }
  return all;
}

}  // namespace talov7::exif
