/*
 * Checks the objects through which a photo's record is read and written. A TQJPEGAllData holds a
 * record of 1409 bytes and its parts are views into it, so tests set a value through a part and
 * then compare the record's raw bytes, the getter's answer or both. Several tests call setters in
 * a row on one photo, and there the expected value depends on the calls before.
 */
#include <algorithm>
#include <cstring>

#include "harness/harness.hpp"
#include "kjpeg/photo.hpp"

namespace talov7::test {
namespace {

using namespace std::string_literals;

/// The property writes exactly the bytes of its field and reads them back.
template <typename Accessor, typename Owner, typename T>
void expectField(std::size_t offset, std::size_t width, T (Owner::*getter)() const,
                 void (Owner::*setter)(T)) {
  SCOPED_TRACE(offset);
  ASSERT_EQ(sizeof(T), width);
  // The bytes all differ, so a swapped or shifted byte shows. As a little-endian float the first
  // four read about -781, which compares equal to itself, as a NaN would not.
  const Blob pattern = Blob{0x41, 0x42, 0x43, 0xC4, 0x45, 0x46, 0x47, 0x48};
  T value;
  std::memcpy(&value, pattern.data(), sizeof value);

  TQJPEGAllData photo;
  Accessor accessor;
  kjpeg::Kjpeg_AllData_t* record = photo.allData();
  if constexpr (std::is_same_v<Accessor, TQJPEGAllData>) {
    record = accessor.allData();
  } else {
    accessor.setAllData(record);
  }
  (accessor.*setter)(value);
  // A fresh record is zero throughout, so a setter that spills into a neighbour fails here even if
  // its getter reads the value back.
  Blob expected(1409);
  std::copy_n(pattern.begin(), width, expected.begin() + offset);
  EXPECT_TRUE(bytesAt(*record, 0, 1409) == expected);
  EXPECT_EQ((accessor.*getter)(), value);
}

// T is deduced from getter and setter together, so a pair whose types differ does not compile.
// Owner is deduced apart from Accessor because an inherited member's address has the type of the
// class that declares it.
#define FIELD(Accessor, getter, setter, offset, width) \
  expectField<Accessor>(offset, width, &Accessor::getter, &Accessor::setter)

// Offsets count from the start of the record in memory, which has no padding: a four-byte field
// may start at 311. The gaps behind the two table lengths are pointers, 311 + 4 + 8 = 323 and 323
// + 4 + 8 = 335.
TEST(Accessors, EachNumberHasItsOwnBytesOfTheRecord) {
  FIELD(TQJPEGAllData, imageOrgType, setImageOrgType, 12, 1);
  FIELD(TQJPEGAllData, imageDispType, setImageDispType, 13, 1);
  FIELD(TQJPEGAllData, imageRotate, setImageRotate, 14, 1);
  FIELD(TQJPEGAllData, imageMirFlip, setImageMirFlip, 15, 1);
  FIELD(TQJPEGAllData, imageColorSwitchable, setImageColorSwitchable, 16, 1);
  FIELD(TQJPEGAllData, imageCurColor, setImageCurColor, 17, 2);
  FIELD(TQIRDataInfoData, dataSize, setDataSize, 32, 8);
  FIELD(TQIRDataInfoData, dataFormat, setDataFormat, 40, 2);
  FIELD(TQIRDataInfoData, width, setWidth, 42, 2);
  FIELD(TQTempDataInfoData, height, setHeight, 60, 2);
  FIELD(TQVLDataInfoData, bitNum, setBitNum, 78, 1);
  FIELD(TQVLDataInfoData, dataInfoReserved, setDataInfoReserved, 79, 1);
  FIELD(TQFactDefaultTempInfo, ems, setEms, 108, 1);
  FIELD(TQFactDefaultTempInfo, tau, setTau, 109, 1);
  FIELD(TQFactDefaultTempInfo, ta, setTa, 110, 2);
  FIELD(TQFactDefaultTempInfo, tu, setTu, 112, 2);
  FIELD(TQFactDefaultTempInfo, dist, setDist, 114, 2);
  FIELD(TQFactDefaultTempInfo, A0, setA0, 116, 4);
  FIELD(TQFactDefaultTempInfo, B0, setB0, 120, 4);
  FIELD(TQFactDefaultTempInfo, A1, setA1, 124, 4);
  FIELD(TQFactDefaultTempInfo, B1, setB1, 128, 4);
  FIELD(TQFactDefaultTempInfo, P0, setP0, 132, 4);
  FIELD(TQFactDefaultTempInfo, P1, setP1, 136, 4);
  FIELD(TQFactDefaultTempInfo, P2, setP2, 140, 4);
  FIELD(TQFactRealTimeTempInfo, sensorTemp, setSensorTemp, 172, 2);
  FIELD(TQFactRealTimeTempInfo, shutterTemp, setShutterTemp, 174, 2);
  FIELD(TQFactRealTimeTempInfo, lensTemp, setLensTemp, 176, 2);
  FIELD(TQFactStatusTempInfo, gainStatus, setGainStatus, 204, 1);
  FIELD(TQFactStatusTempInfo, envCorrectStatus, setEnvCorrectStatus, 205, 1);
  FIELD(TQFactStatusTempInfo, distCorrectStatus, setDistCorrectStatus, 206, 1);
  FIELD(TQFactStatusTempInfo, tempMapStatus, setTempMapStatus, 207, 1);
  FIELD(TQFactDistTempInfo, distLenth, setDistLenth, 311, 4);
  FIELD(TQFactDistTempInfo, nucTLenth, setNucTLenth, 323, 4);
  FIELD(TQUserTempInfo, envTemp, setEnvTemp, 335, 4);
  FIELD(TQUserTempInfo, dist, setDist, 339, 4);
  FIELD(TQUserTempInfo, ems, setEms, 343, 4);
  FIELD(TQUserTempInfo, hum, setHum, 347, 4);
  FIELD(TQUserTempInfo, refTemp, setRefTemp, 351, 4);
  FIELD(TQCalTempInfo, tempUnit, setTempUnit, 367, 1);
  FIELD(TQCalTempInfo, centerTemp, setCenterTemp, 368, 1);
  FIELD(TQCalTempInfo, maxTemp, setMaxTemp, 369, 1);
  FIELD(TQCalTempInfo, minTemp, setMinTemp, 370, 1);
  FIELD(TQCalTempInfo, tempMeasureNum, setTempMeasureNum, 371, 2);
  FIELD(TQMixParam, mixType, setMixType, 385, 1);
  FIELD(TQInsInfo, workMode, setWorkMode, 577, 1);
  FIELD(TQInsInfo, integralTime, setIntegralTime, 578, 4);
  FIELD(TQInsInfo, integratTimeHdr, setIntegratTimeHdr, 582, 4);
  FIELD(TQInsInfo, gainState, setGainState, 586, 1);
  FIELD(TQInsInfo, tempControlEnable, setTempControlEnable, 587, 1);
  FIELD(TQInsInfo, currentDeviceTemp, setCurrentDeviceTemp, 588, 4);
  FIELD(TQUserSetParam, isothermalMax, setIsothermalMax, 609, 4);
  FIELD(TQUserSetParam, isothermalMin, setIsothermalMin, 613, 4);
  FIELD(TQUserSetParam, chromaBarMax, setChromaBarMax, 617, 4);
  FIELD(TQUserSetParam, chromaBarMin, setChromaBarMin, 621, 4);
  FIELD(TQIRCameraInfo, apertureValue, setApertureValue, 961, 4);
  FIELD(TQVLCameraInfo, focalLen, setFocalLen, 1349, 4);
}

TEST(Accessors, ListsStayWithinTheirRange) {
  TQJPEGAllData photo;
  // This list has room for 8 of the 40 bytes, at 144 to 151. The slice from 143 takes in one byte
  // on either side, and both must stay zero.
  photo.factDefaultTempInfo().setDataInfoReserved(Blob(40, 7));
  photo.factStatusTempInfo().setDataInfoReserved({1, 2});
  EXPECT_EQ(bytesAt(*photo.allData(), 143, 10), joined({{0}, Blob(8, 7), {0}}));
  EXPECT_EQ(photo.factStatusTempInfo().dataInfoReserved(), joined({{1, 2}, Blob(101)}));

  EXPECT_EQ(photo.mixParam().correctionAsix(), std::nullopt);
  photo.mixParam().setCorrectionAsix(std::vector<float>(40, 1));
  // An empty list changes nothing. The getter still gives 40 floats, but the record holds fewer:
  // the mix parameters start at 385 and the last 1.0F (00 00 80 3F) ends at 513, room for 32 at
  // most.
  photo.mixParam().setCorrectionAsix({});
  EXPECT_EQ(photo.mixParam().correctionAsix()->size(), 40);
  EXPECT_EQ(bytesAt(*photo.allData(), 510, 8), (Blob{0, 0, 0x80, 0x3F, 0, 0, 0, 0}));
}

TEST(Accessors, WithoutARecordTheyReadZero) {
  TQInsInfo instrument;
  // With no record attached the value has nowhere to go and is dropped.
  instrument.setWorkMode(3);
  EXPECT_EQ(instrument.workMode(), 0);

  TQDataInfoData standalone;
  standalone.setWidth(256);
  EXPECT_EQ(standalone.width(), 256);
}

TEST(Accessors, VersionsAndSignature) {
  TQJPEGAllData photo;
  // The rows share one photo, so a refused text leaves the version of the row before. More than
  // four parts are refused, and a dot at the end makes an empty fifth. Otherwise a part is kept
  // modulo 256 (258 becomes 2, -1 becomes 255), and an unreadable or absent one becomes 0.
  const std::pair<const char*, const char*> versions[] = {{"0.2", "0.2.0.0"},
                                                          {"1.2.3.4.5", "0.2.0.0"},
                                                          {"1.258.x.-1", "1.2.0.255"},
                                                          {"1.2.3.4.", "1.2.0.255"},
                                                          {"", "0.0.0.0"}};
  for (const auto& [text, stored] : versions) {
    photo.setKjpegVersion(text);
    EXPECT_EQ(photo.kjpegVersion(), stored) << text;
  }

  // The field holds 8 bytes, and bytes that are not UTF-8 come back as nullopt. Three characters
  // of three bytes make 9, so the cut goes through the last one. C0 80 is an overlong form, which
  // UTF-8 forbids.
  const std::pair<std::optional<std::string>, std::optional<std::string>> signs[] = {
      {"ABCDEFGHIJ", "ABCDEFGH"}, {"abc", "abc\0\0\0\0\0"s}, {std::nullopt, std::string(8, 0)},
      {"红外ab", "红外ab"},       {"红外线", std::nullopt},  {"\xC0\x80", std::nullopt}};
  for (const auto& [text, stored] : signs) {
    photo.setKjpegSign(text);
    EXPECT_EQ(photo.kjpegSign(), stored);
  }

  // Here the 8 counts characters, not bytes, and short texts are filled up with blanks.
  EXPECT_EQ(TQDataChecker::checkSign("abc"), "abc     ");
  EXPECT_EQ(TQDataChecker::checkSign("ABCDEFG红外"), "ABCDEFG红");
  EXPECT_EQ(TQDataChecker::checkSign(std::nullopt), std::nullopt);
}

TEST(Accessors, TextsKeepWholeCharactersAndTheirOwnField) {
  TQJPEGAllData photo;
  photo.vlCameraInfo().setManufacturer(std::string(100, 'v'));
  photo.vlCameraInfo().setManufacturer("");
  EXPECT_EQ(bytesAt(*photo.allData(), 0, 1409), joined({Blob(1025), Blob(63, 'v'), Blob(321)}));

  // 61 + 3 = 64 bytes, one more than fits beside the terminator. A cut at 63 would split the
  // character, so all of it goes.
  photo.irCameraInfo().setSn(std::string(61, 'a') + "热");
  EXPECT_EQ(photo.irCameraInfo().sn(), std::string(61, 'a'));

  // A file may leave a field without its terminator.
  std::memset(&photo.allData()->ir_cam_info, 'x', 128);
  EXPECT_EQ(photo.irCameraInfo().manufacturer(), std::string(64, 'x'));
}

TEST(Accessors, RawBlocksAreBorrowedAndNeverOverRead) {
  TQJPEGAllData photo;
  EXPECT_EQ(photo.irOriginData(), std::nullopt);
  {
    const Data data = Data::copyOf(Blob{1, 2, 3});
    photo.setIrOriginData(data);
    // The record points at the very bytes of data. They are read again after data is out of scope,
    // so the photo has to keep them alive.
    EXPECT_EQ(photo.allData()->ir_data, data.data());
  }
  ConsoleCapture console;
  photo.irDataInfo().setDataSize(2);
  EXPECT_EQ(photo.irOriginData(), Data::copyOf(Blob{1, 2}));
  EXPECT_EQ(console.take(), "======= irOriginData =======\ndata ===> {length = 2, bytes = 0x0102}\n");
  photo.irDataInfo().setDataSize(1000);
  EXPECT_EQ(photo.irOriginData(), Data::copyOf(Blob{1, 2, 3}));
}

TEST(Accessors, RawBlocksComeFromFilesThatAreLongEnough) {
  const Path file = scratchDirectory() / "block";
  ASSERT_TRUE(files::replace(file, Blob{1, 2, 3}));
  TQJPEGAllData photo;
  // The size comes before the path, because the path setter refuses a file that is shorter than
  // the size set.
  photo.tempDataInfo().setDataSize(2);
  EXPECT_FALSE(photo.setTempOriginDataFilePath(scratchDirectory() / "missing"));
  EXPECT_TRUE(photo.setTempOriginDataFilePath(file));
  EXPECT_EQ(photo.tempOriginData(), Data::copyOf(Blob{1, 2}));

  photo.tempDataInfo().setDataSize(4);
  EXPECT_FALSE(photo.setTempOriginDataFilePath(file));
  // The refused file also takes away the block that was set before it.
  EXPECT_EQ(photo.tempOriginData(), std::nullopt);
}

TEST(Accessors, ATableCanBeSetFromItself) {
  TQJPEGAllData photo;
  TQFactDistTempInfo& tables = photo.factDistTempInfo();
  const std::uint16_t entries[] = {1000, 2000, 3000};
  tables.setDistLenth(3);
  tables.setDistTable(entries);
  // The argument points into the photo's own copy, so the setter must not free the old table
  // before copying from it.
  tables.setDistTable(tables.distTable());
  EXPECT_NE(tables.distTable(), entries);
  EXPECT_THAT(std::vector(tables.distTable(), tables.distTable() + 3), testing::ElementsAreArray(entries));
}

TEST(Accessors, MeasurementsKeepTheirValuesAndOrder) {
  const std::vector<TQTempMeasureInfo> measurements = {
      {1, "锅炉", 2, 3, 4, 5, 6.5F, 7.5F, 8.5F, 9.5F, 10.5F, 11.5F, 12, 13, 14, 15},
      {.label = "second"},
      {.type = 3}};
  TQJPEGAllData photo;
  photo.setTempMessureInfo({{.label = "replaced"}});
  photo.setTempMessureInfo(measurements);
  photo.setTempMessureInfo({});
  EXPECT_EQ(photo.tempMessureInfo(), measurements);
  // Setting the list leaves the count alone. A caller has to set both, since packing refuses a
  // record whose count and list disagree.
  EXPECT_EQ(photo.calTempInfo().tempMeasureNum(), 0);
}

}  // namespace
}  // namespace talov7::test
