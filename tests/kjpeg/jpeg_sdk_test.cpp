/*
 * Packs a record into a plain JPEG and reads it back through TQJPEGSDK, checking the return codes,
 * the bytes of the file and the decoded picture. The JpegSdk helpers work on a single path that
 * the fixture fills with a plain photo, so the steps of a test build on what earlier steps left
 * there. Records come from filledRecord, whose seeds are fixed: two calls with the same shape hold
 * equal bytes, which lets a test compare with a new record once packing has emptied the first.
 * RecordDump needs no file and checks the text made from a record's fields.
 */
#include "talov7/kjpeg/jpeg_sdk.hpp"

#include <malloc.h>

#include <functional>
#include <string>

#include "harness/file_fault.hpp"
#include "harness/harness.hpp"
#include "kjpeg/photo.hpp"
#include "talov7/platform/image.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::test {
namespace {

using testing::HasSubstr;

// The return code of a read and the two arguments of its completion. A photo still null means that
// the completion did not run.
struct Unpacked {
  std::int64_t code = 0;
  TQJPEGSDK::Bean photo;
  std::optional<Path> exported;
};

class JpegSdk : public testing::Test {
 protected:
  // Members are initialised before this body runs, so path_ and plain_ are ready although they are
  // declared further down.
  JpegSdk() { EXPECT_TRUE(files::replace(path_, plain_.bytes())); }

  std::int64_t pack(const TQJPEGSDK::Bean& photo) { return TQJPEGSDK::packageJPEGWithFilePath(path_, photo); }

  Unpacked unpack(bool withoutImage = false, bool exportImages = false) {
    Unpacked result;
    // The callback writes to a local by reference, so the completion has to run before the call
    // returns.
    result.code = TQJPEGSDK::unpackageJPEGWithFilePath(path_, withoutImage, exportImages, nullptr,
                                                       [&](const auto& photo, const auto& exported) {
                                                         result.photo = photo;
                                                         result.exported = exported;
                                                       });
    return result;
  }

  const Path path_ = scratchDirectory() / "photo.jpg";
  const Data plain_ = *Image::fromRgba(64, 48, Data::copyOf(noise(64 * 48 * 4, 1)))->encodeJpeg(0.9);
};

TEST_F(JpegSdk, APackedPhotoShowsTheSamePictureAndGivesItsRecordBack) {
  const std::string decode = "djpeg -strict '" + path_.string() + "'";
  const auto picture = outputOf(decode);
  ASSERT_TRUE(picture);

  // A JPEG segment has a 16-bit length and so holds at most 65533 bytes of content. The two blocks
  // of 98304 bytes therefore have to be split over several segments and joined again on reading.
  const Shape shape{98304, 98304, 20000, 100, 16384, 5};
  ASSERT_EQ(pack(filledRecord(shape)), 0);
  // With -strict, djpeg treats a warning as an error, so the added segments must be well formed
  // and not merely skipped.
  EXPECT_TRUE(outputOf(decode) == picture);

  const Unpacked read = unpack();
  ASSERT_EQ(read.code, 0);
  // Compared with a newly built record, because packing took the tables out of the first one.
  EXPECT_TRUE(contentOf(*read.photo->allData()) == contentOf(*filledRecord(shape)->allData()));
  EXPECT_EQ(read.exported, std::nullopt);

  // Packing what was just read must give the same file, byte for byte: the new record replaces the
  // old one in the file instead of being added to it.
  const auto once = files::read(path_);
  ASSERT_EQ(pack(read.photo), 0);
  EXPECT_TRUE(files::read(path_) == once);
}

TEST_F(JpegSdk, PackingTakesTheTablesAndASecondPackIsRefused) {
  const auto photo = filledRecord();
  ASSERT_EQ(pack(photo), 0);
  EXPECT_EQ(photo->factDistTempInfo().distTable(), nullptr);
  EXPECT_EQ(photo->factDistTempInfo().nucTTable(), nullptr);
  // The length stays at 10 while the pointer is null, so a packed record claims entries that it no
  // longer has. That is the state in which the second pack below is refused.
  EXPECT_EQ(photo->factDistTempInfo().distLenth(), 10);

  const auto once = files::read(path_);
  EXPECT_EQ(pack(photo), -1);
  EXPECT_TRUE(files::read(path_) == once);
}

TEST_F(JpegSdk, AFailedFileStepIsReportedAndLeavesTheOldFile) {
  // Fails file step 1, then step 2 and so on, until a pack finishes before the fault is reached.
  // That last pack succeeds, which is why the file can be unpacked after the loop; a final step
  // above 1 proves that at least one fault did strike.
  int step = 1;
  for (;; ++step) {
    const FileFault fault(step);
    // Each round needs a new record, since a pack can take the tables of the one it is given.
    const auto code = pack(filledRecord());
    if (!fault.struck()) break;
    EXPECT_EQ(code, -1) << step;
    EXPECT_TRUE(files::read(path_) == plain_) << step;
    // One entry in the folder means that no half-written helper file stayed beside the photo.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratchDirectory()), {}), 1) << step;
  }
  EXPECT_GT(step, 1);
  EXPECT_EQ(unpack().code, 0);
}

TEST_F(JpegSdk, PacksTheFileBehindALink) {
  const Path link = scratchDirectory() / "link.jpg";
  std::filesystem::create_symlink(path_, link);
  ASSERT_EQ(TQJPEGSDK::packageJPEGWithFilePath(link, filledRecord()), 0);
  // Replacing the link itself by a new file would also give code 0; the link must survive and its
  // target must hold the record.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(unpack().code, 0);
}

TEST_F(JpegSdk, WrongOrMissingInputChangesNothingAndStillCompletes) {
  EXPECT_EQ(pack(nullptr), -1);
  EXPECT_EQ(pack(TQJPEGAllData::create()), -2);
  EXPECT_TRUE(files::read(path_) == plain_);
  EXPECT_EQ(unpack().code, -2);
  // The completion gets a record even when the code is -2, so a host need not expect null there.
  EXPECT_NE(unpack().photo, nullptr);

  ASSERT_TRUE(files::replace(path_, {}));
  EXPECT_EQ(pack(filledRecord()), -2);
  EXPECT_EQ(unpack().code, -2);

  files::remove(path_);
  EXPECT_EQ(pack(filledRecord()), -1);
  EXPECT_EQ(unpack().code, -1);
  EXPECT_FALSE(files::exists(path_));
}

// The code alone does not say why; the console line names the file and the cause.
TEST_F(JpegSdk, AFailedPackNamesTheFileAndTheCause) {
  const Path nowhere = scratchDirectory() / "gone" / "photo.jpg";
  // The cases run in this order on the same path: the second removes the photo, the third puts an
  // empty file there, and the fourth restores the picture so that the absent record is the sole
  // cause left.
  const struct {
    Path file;
    std::function<void()> prepare;
    bool withRecord;
    std::string cause;
  } cases[] = {
      {nowhere, [] {}, true, "its folder " + nowhere.parent_path().string() + " does not exist"},
      {path_, [&] { files::remove(path_); }, true, "there is no photo there to pack into"},
      {path_, [&] { ASSERT_TRUE(files::replace(path_, {})); }, true, "it is empty, not a JPEG"},
      {path_, [&] { ASSERT_TRUE(files::replace(path_, plain_.bytes())); }, false,
       "there is no record to pack"},
  };
  for (const auto& c : cases) {
    c.prepare();
    ConsoleCapture console;
    EXPECT_NE(TQJPEGSDK::packageJPEGWithFilePath(c.file, c.withRecord ? filledRecord() : nullptr), 0);
    EXPECT_THAT(console.take(), testing::HasSubstr("libkjpeg error [packageJPEGWithFilePath] " +
                                                   c.file.string() + " cannot be packed: " + c.cause))
        << c.cause;
  }
}

TEST_F(JpegSdk, APlainPictureOfAnyQualityIsWrongInput) {
  // Decoded once, so that the rounds encode the same pixels and differ in quality alone.
  const Image picture = Image::decode(plain_.bytes()).value();
  for (int quality = 90; quality <= 100; ++quality) {
    ASSERT_TRUE(files::replace(path_, picture.encodeJpeg(quality / 100.0).value().bytes()));
    EXPECT_EQ(unpack().code, -2) << quality;
  }
}

TEST_F(JpegSdk, TheHostSeesTheRecordBeforeAndAfterReading) {
  ASSERT_EQ(pack(filledRecord()), 0);
  std::string versions;
  // The trailing pack accepts further arguments, so one lambda can serve both as the callback
  // before reading and as the completion, which also passes the exported path.
  const auto note = [&](const TQJPEGSDK::Bean& photo, auto...) { versions += photo->kjpegVersion() + ' '; };
  EXPECT_EQ(TQJPEGSDK::helper().unpackageJPEGWithFilePath(path_, false, false, note, note), 0);
  EXPECT_EQ(versions, "0.0.0.0 0.2.7.9 ");
}

TEST_F(JpegSdk, ExportsOrDropsTheRawBlocks) {
  const auto photo = filledRecord();
  ASSERT_EQ(pack(photo), 0);
  const Path folder = sandbox::documents();
  // The default shape has 100, 0 and 50 bytes in its blocks, hence the empty temperature file
  // below.
  EXPECT_EQ(unpack(false, true).exported, folder / "new_test_jpeg.jpg");
  EXPECT_EQ(files::read(folder / "new_test_image.bin"), photo->irOriginData());
  EXPECT_EQ(files::size(folder / "new_test_temp.bin"), 0);
  EXPECT_EQ(files::read(folder / "new_test_jpeg.jpg"), photo->vlOriginData());

  // Dropping the blocks leaves their recorded size at 100, so a size alone does not prove that
  // data is present. The JPEG exported before is now empty.
  const Unpacked bare = unpack(true, true);
  EXPECT_EQ(bare.photo->irOriginData(), std::nullopt);
  EXPECT_EQ(bare.photo->irDataInfo().dataSize(), 100);
  EXPECT_EQ(files::size(folder / "new_test_jpeg.jpg"), 0);

  const FileFault fault(1);
  const Unpacked failed = unpack(false, true);
  EXPECT_EQ(failed.code, -1);
  EXPECT_EQ(failed.exported, std::nullopt);
}

// The leak checker cannot see this: the SDK keeps track of every buffer, so none is ever unreachable.
TEST_F(JpegSdk, ARecordTakesItsMemoryWithIt) {
  // Each raw block has 50000 bytes, each table 25000 entries of two bytes, and the measurements
  // 500 times 116 bytes. Keeping any one of them would therefore reach the limit below. The size
  // also stays under glibc's default mmap threshold of 128 KiB, above which blocks are not counted
  // in uordblks.
  constexpr std::size_t kSize = 50000;
  ASSERT_EQ(pack(filledRecord({kSize, kSize, kSize, kSize / 2, kSize / 2, 500})), 0);
  const std::size_t before = mallinfo2().uordblks;
  // The record read here is a temporary and is gone by the end of this statement, before memory is
  // measured again.
  EXPECT_EQ(unpack().code, 0);
  EXPECT_LT(mallinfo2().uordblks, before + kSize);
}

TEST(RecordDump, ShowsTheFieldsInOrderAndStaysWithinTablesAndTexts) {
  TQJPEGAllData photo;
  photo.setKjpegVersion("0.2");
  photo.setKjpegSign("AB");
  photo.tempDataInfo().setDataSize(5000000000);
  photo.factDefaultTempInfo().setB1(-7);
  photo.factStatusTempInfo().setGainStatus(200);
  photo.userTempInfo().setEnvTemp(25.5F);
  const std::uint16_t entries[] = {60000, 2, 3, 4, 5};
  // The table is set while its length is 1 and the length is raised to 9 afterwards. The dump must
  // still stop after entry 0, as the passage below shows by going straight on to nuc_t_table.
  photo.factDistTempInfo().setDistLenth(1);
  photo.factDistTempInfo().setDistTable(entries);
  photo.factDistTempInfo().setDistLenth(9);
  photo.factDistTempInfo().setNucTLenth(5);
  photo.factDistTempInfo().setNucTTable(entries);
  // Fills the text without a terminating zero, so the dump has to stop at 64 characters by itself.
  std::fill_n(photo.allData()->ir_cam_info.pn, 64, 'p');
  photo.irCameraInfo().setSn("S1");

  const std::string dump = kjpegAllDataToString(photo.allData());
  // Both values are bytes read as a little-endian number: "0.2" gives 2 * 256 = 512, and "AB"
  // gives 66 * 256 + 65 = 16961.
  EXPECT_THAT(dump, testing::StartsWith("=========== APP2 =========\n\n\n\n图片信息：\n\n\n"
                                        "kjpeg_version = 512\nkjpeg_sign = 16961\nimage_org_type = 0\n"));
  const std::string passages[] = {
      "温度数据信息：\n\n\ntemp_data_info.data_size = 5000000000\n",
      "fact_temp_param.def_temp_info.B1 = -7\n\n\n\n实时参数：",
      "fact_temp_param.status_temp_info.gain_status = 200\n\n\n\n标定数据：\n\n\n",
      "dist_table[0] = 60000\nfact_temp_param.cal_temp_info.nuc_t_table[0] = 60000\n",
      "nuc_t_table[3] = 4\n=========== APP5 =========\n\n\n\n用户参数：\n\n\ntemp_param.env_temp = "
      "25.500000\n",
      "temp_info.temp_measure_num = 0\n=========== APP6 =========\nmix_param.mix_type = 0\n",
      "mix_param.correction_asix[10] = 0.000000\n...\n=========== APP7 =========\nir_cam_info.manufacturer = "
      "\n",
      "ir_cam_info.pn = " + std::string(64, 'p') + "\nir_cam_info.sn = S1\n",
  };
  for (const std::string& passage : passages) EXPECT_THAT(dump, HasSubstr(passage));
  EXPECT_THAT(dump, testing::EndsWith("vl_cam_info.focal_len = 0.000000\n"));
}

}  // namespace
}  // namespace talov7::test
