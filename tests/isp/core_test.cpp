// The records, the diagnostics, the configuration reader and the machinery that all modules share.

#include <cjson/cJSON.h>

#include <cstdio>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "isp/fixture.hpp"
#include "talov7/isp/modules/env.hpp"
#include "talov7/isp/modules/gamma.hpp"
#include "talov7/isp/modules/ktbt.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::Each;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;

using Core = IspTest;

// A getter's echo names its source file without a directory, as an error line does, and does not wait for the
// module's log flag.
TEST_F(Core, GettersEchoWhateverTheLogFlagAndNameTheFileAlone) {
  // Each pattern has to match the whole output, and the file name must follow the bracket
  // directly, so a directory in front of it or an additional line fails the test.
  const struct {
    int (*get)(isp_module_handle_t*, std::uint32_t, void*);
    Algorithm algorithm;
    void* block;
    const char* lines;
  } getters[] = {
      {ktbt_get_param, Algorithm::ktbt, &ktbt_priv_handle,
       R"(librozid debug \[ktbt\.cpp:[0-9]+/ktbt_get_param\] version = 0
librozid debug \[ktbt\.cpp:[0-9]+/ktbt_get_param\] param_id = 1
)"},
      {env_correct_get_param, Algorithm::env, &env_priv_handle,
       R"(librozid debug \[env\.cpp:[0-9]+/env_correct_get_param\] param_id = 1
)"},
      {gamma_get_param, Algorithm::gamma, &gamma_priv_handle,
       R"(librozid debug \[gamma\.cpp:[0-9]+/gamma_get_param\] param_id = 1
)"},
  };
  for (const auto& getter : getters) {
    isp_module_handle_t handle{.priv_handle = getter.block};
    // The getters write values of different sizes through a void pointer; 64 bytes aligned for
    // 64-bit words leave room for them.
    std::uint64_t value[8] = {};
    ConsoleCapture console;
    for (const std::uint32_t flag : {0, 1}) {
      set_algorithm_log_mask(static_cast<std::uint32_t>(getter.algorithm), flag);
      EXPECT_EQ(getter.get(&handle, 1, value), 0);
      EXPECT_THAT(console.take(), MatchesRegex(getter.lines)) << "log flag " << flag;
    }
  }
}

TEST_F(Core, RecordsStartNeutralAndMayBeFreedTwice) {
  // Set beforehand so that the zero expected after setUpRecords() proves a reset and not just an
  // untouched field.
  common_handle.cali_status.b_cali_status = 1;
  setUpRecords(256, 192);
  EXPECT_EQ(common_handle.pix_average, 4884);
  EXPECT_EQ(common_handle.cali_status.b_cali_status, 0);
  EXPECT_THAT(imageIn(common_handle.k_data), Each(32768));
  // 786432 is 1024 * 768, the 256 x 192 window enlarged by the highest zoom rate, 4, in both
  // directions.
  EXPECT_EQ(std::count(common_handle.zoom_output_data, common_handle.zoom_output_data + 786432, 0), 786432);
  EXPECT_EQ(isp_handle[0], &common_handle);
  EXPECT_EQ(file_path[6], context.configer.cover_d_path);

  // The second pass meets the null pointers left by the first and must still report success.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(destroy_common_handle() | destroy_data(), 0);
  EXPECT_EQ(raw_frame, nullptr);
  EXPECT_EQ(common_handle.k_data, nullptr);
}

TEST_F(Core, FlagTablesAreSeparateAndBounded) {
  // The flag is kept in one byte, so 0x101 is stored as 1. The time flag 7 set next comes back as
  // 7 and is not reduced to 0 or 1.
  EXPECT_EQ(set_algorithm_log_mask(21, 0x101), 0);
  EXPECT_EQ(set_algorithm_time_stat_mask(5, 7), 0);
  EXPECT_EQ(set_log_mask() | set_status(), 0);
  for (std::uint32_t id = 0; id < 22; ++id) {
    // 9 is none of the expected values, so a getter that writes nothing is noticed.
    std::uint8_t logs = 9;
    std::uint8_t times = 9;
    std::uint8_t status = 9;
    get_algorithm_log_mask(id, &logs);
    get_algorithm_time_stat_mask(id, &times);
    get_algorithm_status(&common_handle, id, &status);
    EXPECT_EQ(logs, id == 8 || id == 21) << id;
    EXPECT_EQ(times, id == 5 ? 7 : 0) << id;
    EXPECT_EQ(status, id >= 1 && id <= 20) << id;
  }
  ConsoleCapture console;
  EXPECT_EQ(set_algorithm_log_mask(22, 1), -1);
  EXPECT_THAT(
      console.take(),
      MatchesRegex("librozid error .diagnostics.cpp:[0-9]+/set_algorithm_log_mask. module is not valid\n"));
  EXPECT_EQ(get_algorithm_log_mask(1, nullptr), -1);
  EXPECT_EQ(set_algorithm_status(nullptr, 1, 1), -1);
}

TEST_F(Core, HooksCutLongLinesAndCanBeSilenced) {
  ConsoleCapture console;
  const std::string text(500, 'x');
  rozid_error_print("%s", text.c_str());
  // The error hook keeps 199 characters and the debug hook 399. What lies beyond is lost,
  // including the newline a longer line would end with.
  EXPECT_EQ(console.take().size(), 199U);
  rozid_debug_print("%s", text.c_str());
  EXPECT_EQ(console.take().size(), 399U);

  rozid_error_print = rozid_error_void;
  rozid_debug_print = rozid_debug_void;
  fail("lost");
  printDebug("lost");
  EXPECT_EQ(console.take(), "");
}

TEST_F(Core, AConfigurationFileHasOneTo8191Bytes) {
  for (const auto& [size, parsed] : {std::pair{0, false}, {8191, true}, {8192, false}}) {
    std::string text = "{}";
    // JSON allows trailing spaces, so only the length decides whether the text is accepted. Size 0
    // cuts the braces off and leaves an empty file.
    text.resize(size, ' ');
    setUpRecords(2, 2, text);
    EXPECT_EQ(static_cast<bool>(Config::load()), parsed) << size;

    std::FILE* stream = std::fopen(file_path[4], "rb");
    cJSON* tree = JSON_read(stream);
    std::fclose(stream);
    EXPECT_EQ(tree != nullptr, parsed) << size;
    cJSON_Delete(tree);
  }
  files::remove(context.configer.json_path);
  ConsoleCapture console;
  EXPECT_FALSE(Config::load());
  EXPECT_EQ(JSON_read(nullptr), nullptr);
  EXPECT_EQ(console.take(), "fail to open isp.json!\npara error");
}

TEST_F(Core, AWrittenTreeReadsBack) {
  cJSON* tree = cJSON_Parse(R"({"a": [1, "b"]})");
  std::FILE* stream = std::tmpfile();
  EXPECT_EQ(JSON_write(stream, nullptr), -1);
  EXPECT_EQ(JSON_write(stream, tree), 0);
  // C requires a repositioning call between writing to a stream and reading from it; it also takes
  // the reader back to the start.
  std::rewind(stream);
  cJSON* again = JSON_read(stream);
  EXPECT_TRUE(cJSON_Compare(tree, again, true));
  cJSON_Delete(tree);
  cJSON_Delete(again);
  std::fclose(stream);
}

TEST_F(Core, BothShippedConfigurationsCanBeRead) {
  for (const bool gainHigh : {true, false}) {
    setUpRecords(2, 2, shippedJson(gainHigh));
    EXPECT_TRUE(Config::load().section("crop", "crop_v1")) << "too long, or not JSON";
  }
}

TEST_F(Core, KeysAreTruncatedToTheirFieldsAndOddValuesDoNoHarm) {
  setUpRecords(2, 2, R"({"m": {"v": {"a": -2.9, "b": 257, "huge": 1e999, "f": 0.25, "text": "7",
                                     "format": "src_fmt_y14", "list": [1, null, 3, 4]}}})");
  std::int16_t a = 0;
  std::uint8_t b = 0;
  std::int64_t huge = 0;
  float f = 0;
  // Stays 5 because neither the string "7" nor a missing key is taken as a number.
  int kept = 5;
  src_format_t format = SRC_FMT_RGB888;
  std::uint8_t list[3] = {9, 9, 9};

  ConsoleCapture console;
  const Config config = Config::load();
  const Section section = config.section("m", "v");
  // Fractions are cut toward zero, −2.9 to −2, and 257 keeps only its low byte, 1. The lower-case
  // format name is echoed but matches no entry, so `format` keeps its starting value.
  section.read(
      {{"a", a}, {"b", b}, {"f", f}, {"text", kept}, {"absent", kept}, {"format", format, kSourceFormats}});
  config.section("m", "other")["deeper"].read({{"a", kept}});
  // The result is the length of the list in the file, 4, although only three entries fit. The null
  // leaves its slot at 9 without moving the entries after it.
  EXPECT_EQ(section.readList("list", std::span<std::uint8_t>(list)), 4U);
  EXPECT_EQ(console.take(), "a: -2\nb: 1\nf: 0.250000\nformat: src_fmt_y14\nlist[0]: 1\nlist[2]: 3\n");
  EXPECT_THAT(list, ElementsAre(1, 9, 3));
  EXPECT_EQ(std::tuple(a, b, f, kept, format), std::tuple(-2, 1, 0.25F, 5, SRC_FMT_RGB888));

  // 1e999 lies beyond the range of a double. The integer saturates at its maximum, and the float
  // must stay finite.
  section.read({{"huge", huge}, {"huge", f}});
  EXPECT_EQ(huge, INT64_MAX);
  EXPECT_TRUE(std::isfinite(f));
}

TEST_F(Core, AShortTableFileFillsOnlyWholeEntries) {
  setUpRecords(2, 2);
  Samples table(3, 7);
  EXPECT_FALSE(readTable(File::kt, std::span(table)));
  // Three bytes make one little-endian entry, 0x0201, and half of another; the odd byte must not
  // touch the second entry.
  writeFile(context.configer.kt_path, std::string("\x01\x02\x03"));
  EXPECT_TRUE(readTable(File::kt, std::span(table)));
  EXPECT_THAT(table, ElementsAre(0x0201, 7, 7));
  writeFile(context.configer.kt_path, ramp(100));
  EXPECT_TRUE(readTable(File::kt, std::span(table)));
  EXPECT_THAT(table, ElementsAre(0, 1, 2));
}

struct Block {
  float gain = 0;
  ImagePoint point;
  const std::uint16_t* table = nullptr;
};

// The algorithm decides which diagnostic flags apply: the tests below switch them under id 10.
constexpr Module kToy = {.algorithm = Algorithm::bc, .name = "toy", .callsBack = true};
// Ids 2 and 3 share one pointer, but 3 hides it from the getter. Id 1 takes a 32-bit value for a
// 16-bit field, so the upper half is dropped.
constexpr Param kToyParams[] = {
    {0, readOnly(field<&Block::gain>)},
    {1, fieldAs<std::uint32_t, &Block::point, &ImagePoint::y>},
    {2, tablePointer<&Block::table>},
    {3, hiddenTablePointer<&Block::table>},
};

class Machinery : public IspTest {
 protected:
  void SetUp() override {
    setUpRecords(2, 2);
    // Without captures the lambda converts to a plain function pointer; the counter reaches it
    // through the untyped argument given to init().
    const isp_callback_t count = [](void* calls) { ++*static_cast<int*>(calls); };
    ASSERT_EQ(kToy.init(&handle, {0, &block, &common_handle, image_frame1, image_frame2, count, &callbacks}),
              0);
  }

  Block block;
  isp_module_handle_t handle;
  int callbacks = 0;
};

TEST_F(Machinery, ParametersFollowTheirTable) {
  std::uint32_t word = 0x12345;
  EXPECT_EQ(kToy.setParam(&handle, {kToyParams}, 1, &word), 0);
  EXPECT_EQ(kToy.getParam(&handle, {kToyParams}, 1, &word), 0);
  EXPECT_EQ(word, 0x2345U);

  const void* pointer = nullptr;
  // The argument itself becomes the table pointer; nothing is read through it.
  EXPECT_EQ(kToy.setParam(&handle, {kToyParams}, 3, image_frame1), 0);
  EXPECT_EQ(kToy.getParam(&handle, {kToyParams}, 3, &pointer), 0);
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(kToy.getParam(&handle, {kToyParams}, 2, &pointer), 0);
  EXPECT_EQ(pointer, image_frame1);

  ConsoleCapture console;
  // Id 0 exists but is read-only, and 4 is past the end of the table; the setter reports both
  // alike.
  for (const std::uint32_t id : {0, 4}) {
    EXPECT_EQ(kToy.setParam(&handle, {kToyParams}, id, &word), -1);
    EXPECT_THAT(console.take(), EndsWith("param_id is not valid\n"));
  }
  handle.version = 1;
  EXPECT_EQ(kToy.getParam(&handle, {kToyParams}, 1, &word), -1);
  EXPECT_THAT(console.take(), EndsWith("version is not valid\n"));
  kToy.destroy(&handle);
  EXPECT_EQ(handle.version, 1U);
  // Passing two tables makes version 1 valid, so the destroyed handle is the only reason left for
  // the refusal.
  EXPECT_EQ(kToy.getParam(&handle, {kToyParams, kToyParams}, 1, &word), -1);
  EXPECT_THAT(console.take(), EndsWith("handle is NULL\n"));
}

TEST_F(Machinery, ProcessStopsAtABadHandleButTimesAndCallsBackAfterBadData) {
  // The clock is under the test's control, which makes the printed time exactly 0 us.
  Clock::drive();
  set_algorithm_time_stat_mask(10, 1);
  ConsoleCapture console;
  int runs = 0;
  const auto process = [&](isp_module_handle_t changed) {
    return kToy.process(&changed, [&](Job) { ++runs; });
  };

  EXPECT_EQ(process(handle), 0);
  EXPECT_THAT(console.take(),
              MatchesRegex("librozid debug .[^ ]*core_test.cpp:[^ ]* toy used time is 0 us\n"));

  isp_module_handle_t changed = handle;
  changed.output_data = nullptr;
  EXPECT_EQ(process(changed), 0);
  EXPECT_THAT(console.take(), MatchesRegex(".*data is NULL\n.*used time.*"));
  // The output is still null here, yet the version is what gets reported: the handle is checked
  // first, then the version, then the data. Only bad data still returns 0 and reaches the timing
  // and the callback.
  changed.version = 1;
  EXPECT_EQ(process(changed), -1);
  EXPECT_THAT(console.take(), EndsWith("version is invalid\n"));
  changed.common_handle = nullptr;
  EXPECT_EQ(process(changed), -1);
  EXPECT_THAT(console.take(), EndsWith("handle is NULL\n"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(callbacks, 2);

  set_algorithm_log_mask(10, 1);
  process(handle);
  EXPECT_THAT(console.take(), HasSubstr("toy version = 0\n"));
}

}  // namespace
}  // namespace talov7::test
