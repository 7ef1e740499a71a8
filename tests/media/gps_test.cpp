/*
 * Checks that KWPhotoLibraryService can put a place into JPEG and PNG bytes and read it back,
 * leaving the picture and other metadata as they were. Exiftool serves as an independent reader
 * and also prepares a file with tags of its own. The last tests feed in cut, damaged or foreign
 * bytes and places that do not exist.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include "harness/harness.hpp"
#include "media/picture.hpp"
#include "talov7/media/photo_library_service.hpp"
#include "talov7/platform/location.hpp"

namespace talov7 {
namespace {

using Library = KWPhotoLibraryService;

class Gps : public testing::Test {
 protected:
  // Returns the path with a space in front, ready to be appended to a command line; whoever needs
  // the bare path cuts off the first character. The path is not quoted, so the scratch folder must
  // not contain spaces.
  std::string fileWith(const Data& bytes) {
    const Path file = folder / std::to_string(++fileCount);
    EXPECT_TRUE(files::replace(file, bytes.bytes()));
    return " " + file.string();
  }

  const Image picture = test::gradientPicture(24, 16);
  const Data jpeg = picture.encodeJpeg(1).value();
  const Data png = picture.encodePng().value();
  const Path folder = test::scratchDirectory();
  int fileCount = 0;
};

TEST_F(Gps, ExiftoolReadsThePlaceInEveryHemisphere) {
  // Covers the four combinations of signs, a pole, and a negative zero, which counts as east
  // because -0.0 is not less than 0.
  constexpr Coordinate kPlaces[] = {{48.8584, 2.2945},    {-33.9, 18.4}, {40.6892, -74.0445},
                                    {-22.9519, -43.2105}, {0, -0.0},     {-90, 179.99999}};
  std::string names;
  for (const Data& plain : {jpeg, png}) {
    for (const Coordinate& place : kPlaces) {
      const Data tagged = Library::setGPSInfoToImageData(plain, place.latitude, place.longitude).value();
      names += fileWith(tagged);
      // Equal pixels show that the tag was added without encoding the picture again, which would
      // alter a JPEG.
      EXPECT_EQ(Image::decode(tagged.bytes()).value().rgba(), Image::decode(plain.bytes()).value().rgba());

      const Value gps = Library::getImageGPSInfo(tagged).value();
      EXPECT_EQ(gps["LatitudeRef"], Value(place.latitude < 0 ? "S" : "N"));
      EXPECT_EQ(gps["LongitudeRef"], Value(place.longitude < 0 ? "W" : "E"));
      // The stored number has no sign; the hemisphere is carried by the reference letter alone.
      EXPECT_FLOAT_EQ(gps["Latitude"].number().value(), std::abs(place.latitude));
      EXPECT_FLOAT_EQ(gps["Longitude"].number().value(), std::abs(place.longitude));
    }
  }
  // With -n exiftool prints plain numbers, and its composite tags join number and letter into a
  // signed value. Validation reports a badly built block as a warning.
  const std::string json =
      test::outputOf("exiftool -json -n -Composite:all -validate -Warning" + names).value();
  const Value reports = Value::fromJson(json).value();
  ASSERT_EQ(reports.array()->size(), 2 * std::size(kPlaces));
  for (std::size_t i = 0; const Value& report : *reports.array()) {
    // The reports follow the order of the files, six JPEGs and then six PNGs, so report 6 belongs
    // to place 0 again.
    const Coordinate& place = kPlaces[i++ % std::size(kPlaces)];
    EXPECT_FLOAT_EQ(report["GPSLatitude"].number().value(), place.latitude) << json;
    EXPECT_FLOAT_EQ(report["GPSLongitude"].number().value(), place.longitude) << json;
    EXPECT_TRUE(report["Warning"].isNull()) << json;
  }
}

TEST_F(Gps, ANewPlaceReplacesTheOldOneAndNothingElse) {
  const std::string file = fileWith(jpeg);
  // Writes the existing block in little-endian order, so the place has to be changed within a
  // block whose byte order was chosen by another program.
  ASSERT_TRUE(
      test::outputOf("exiftool -q -ExifByteOrder=II -Artist=Ada -GPSAltitude=12.5 -GPSLatitude=1" + file));
  const Data first = Library::setGPSInfoToImageData(files::read(file.substr(1)).value(), 10, 20).value();
  const Data second = Library::setGPSInfoToImageData(first, -1.5, -2.5).value();

  // The same size after a second change shows that the old place was replaced and no further block
  // was added.
  EXPECT_EQ(second.size(), first.size());
  EXPECT_EQ(test::outputOf("exiftool -n -s3 -Artist -GPSAltitude -GPSPosition" + fileWith(second)),
            "Ada\n12.5\n-1.5 -2.5\n");
  EXPECT_EQ(Library::getImageGPSInfo(second).value().at("Altitude"), Value(12.5));

  // Two bytes of start marker and an APP0 segment of 18. The 11 bytes compared at the front reach
  // to the end of the name "JFIF" and its zero; from byte 20 on nothing may change.
  constexpr std::size_t kJfifHeaderSize = 20;
  EXPECT_TRUE(second.text().starts_with(jpeg.text().substr(0, 11)));
  EXPECT_TRUE(second.text().ends_with(jpeg.text().substr(kJfifHeaderSize)));
}

TEST_F(Gps, ARadiometricRecordStaysBehindTheFirstApp1Segment) {
  using namespace std::string_literals;
  const std::string head = "\xFF\xD8";
  // A segment's length counts its own two bytes: 5 is 2 + 3 for "xmp", and 0x52 is 82 = 2 + 80.
  // The s suffix keeps the zero bytes, at which a plain literal would end.
  const std::string xmp = "\xFF\xE1\0\x05xmp"s;
  const std::string record = "\xFF\xE2\0\x52"s + std::string(80, 0) + "\xFF\xE9\0\x02"s;
  const std::string rest(jpeg.text().substr(20));
  const auto tagged = [](const std::string& file) {
    const Data result = Library::setGPSInfoToImageData(Data::copyOf(file), 1, 2).value();
    EXPECT_TRUE(Library::getImageGPSInfo(result));
    return std::string(result.text());
  };
  // If an APP1 segment comes first, the record must stay directly behind it, so the new segment
  // goes after the record. Without one, the new segment goes before the record and becomes that
  // first APP1 itself.
  EXPECT_THAT(tagged(head + xmp + record + rest), testing::StartsWith(head + xmp + record));
  EXPECT_THAT(tagged(head + record + rest), testing::EndsWith(record + rest));
  EXPECT_THAT(tagged(head + xmp + rest), testing::EndsWith(xmp + rest));
}

TEST_F(Gps, OtherBytesAndImpossiblePlacesGiveNothing) {
  EXPECT_FALSE(Library::getImageGPSInfo(jpeg));
  for (const Data& bytes : {Data(), Data::copyOf("no image"), jpeg.first(100), png.first(png.size() - 1)}) {
    EXPECT_FALSE(Library::setGPSInfoToImageData(bytes, 1, 2));
    EXPECT_FALSE(Library::getImageGPSInfo(bytes));
  }
  // NAN is neither below nor above a limit, so a check that merely looks for values outside the
  // range would let it pass.
  for (const Coordinate place : {Coordinate{90.1, 0}, {0, -181}, {NAN, 0}, {0, INFINITY}}) {
    EXPECT_FALSE(Library::setGPSInfoToImageData(jpeg, place.latitude, place.longitude));
  }
}

TEST_F(Gps, DamagedFilesAreRefusedOrGetAReadablePlace) {
  std::mt19937 random(8);
  for (const Data& plain : {jpeg, png}) {
    const Data tagged = Library::setGPSInfoToImageData(plain, 1, 2).value();
    for (int round = 0; round < 1000; ++round) {
      std::vector<std::uint8_t> bytes(tagged.begin(), tagged.end());
      // Hits the first 200 bytes, where the headers are. The fixed seed makes a failing round
      // repeatable.
      for (int i = 0; i < 3; ++i) bytes[random() % 200] = random();
      // Every fourth round also cuts the file, possibly down to nothing.
      if (round % 4 == 0) bytes.resize(random() % bytes.size());

      // The answer does not matter here; the reader just has to get through damaged bytes.
      Library::getImageGPSInfo(Data::copyOf(bytes));
      if (const auto again = Library::setGPSInfoToImageData(Data::copyOf(bytes), 3, 4)) {
        ASSERT_EQ(Value(Library::getImageGPSInfo(*again).value())["Latitude"], Value(3.0)) << round;
      }
    }
  }
}

}  // namespace
}  // namespace talov7
