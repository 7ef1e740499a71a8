/*
 * Renders a record as text for people to read, one "name = value" line per field, under banners
 * and headings. ROW takes a field's name from the source and pairs it with its value, lines puts
 * the block's prefix before each pair, and the describe functions join these into sections.
 * kjpegAllDataToString puts the sections in order. Nothing here changes the record, and long
 * arrays are cut to their first entries.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>

#include "kjpeg/buffers.hpp"
#include "kjpeg/text_field.hpp"
#include "platform/text.hpp"
#include "talov7/kjpeg/jpeg_sdk.hpp"

namespace talov7 {
namespace {

using namespace kjpeg;

constexpr std::size_t kShownTableEntries = 4;
// describeMixing indexes up to this count without a check, so it must not exceed the length of
// correction_asix.
constexpr std::size_t kShownCorrections = 11;

/// One line of the dump: a field's name and its value as text.
struct Row {
  // Takes the number by value, because a reference can't bind to a field that packing leaves
  // unaligned. A one-byte field prints as a number, not as a character, since to_string promotes
  // it to int; a float gets six decimals, as in 0.950000.
  template <typename Number>
  Row(const char* fieldName, Number number) : name(fieldName), value(std::to_string(number)) {}
  // Preferred to the template for text fields, as a plain constructor wins an equally good match.
  // A field that is full to its last byte needs no terminator here.
  Row(const char* fieldName, const TextField& field) : name(fieldName), value(textOf(field)) {}

  // Not owned: ROW and the calls below pass string literals, which outlive the row.
  const char* name;
  std::string value;
};

/// The row of a field under its own name.
#define ROW(block, field) Row(#field, (block).field)

std::string banner(int segment) {
  return formatText("=========== APP%d =========\n", segment);
}

std::string heading(const char* title) {
  return formatText("\n\n\n%s：\n\n\n", title);
}

// The prefix brings its own dot: "ir_data_info." and a width of 256 give "ir_data_info.width =
// 256".
std::string lines(const std::string& prefix, std::initializer_list<Row> rows) {
  std::string text;
  // Each append returns the same string, so the closing += adds the newline to text itself.
  for (const Row& row : rows) text.append(prefix).append(row.name).append(" = ").append(row.value) += '\n';
  return text;
}

std::string describe(const char* prefix, const DataInfo& info) {
  return lines(prefix, {ROW(info, data_size), ROW(info, data_format), ROW(info, width), ROW(info, height),
                        ROW(info, bit_num)});
}

std::string describe(const char* prefix, const CameraInfo& info) {
  return lines(prefix, {ROW(info, manufacturer), ROW(info, desc), ROW(info, pn), ROW(info, sn),
                        ROW(info, fw_version), ROW(info, aperture_value), ROW(info, focal_len)});
}

std::string describeTable(const char* name, Bytes table) {
  std::uint16_t entry = 0;
  // Whole two-byte entries only: 3 bytes show one entry, 20 bytes show four, and an empty table
  // shows none.
  const std::size_t count = std::min(table.size() / sizeof entry, kShownTableEntries);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // Copied rather than read through a cast pointer, because the bytes need not be aligned for a
    // 16-bit read.
    std::memcpy(&entry, &table[i * sizeof entry], sizeof entry);
    text += formatText("fact_temp_param.cal_temp_info.%s[%zu] = %i\n", name, i, entry);
  }
  return text;
}

// The version and the sign are byte groups, each printed as one little-endian number: version
// bytes 0, 2, 0, 0 appear as 512. bit_cast compiles only while their sizes are 4 and 8 bytes.
std::string describeHeader(const Record& record) {
  return heading("图片信息") +
         lines("", {Row("kjpeg_version", std::bit_cast<std::uint32_t>(record.kjpeg_version)),
                    Row("kjpeg_sign", std::bit_cast<std::uint64_t>(record.kjpeg_sign)),
                    ROW(record, image_org_type), ROW(record, image_disp_type), ROW(record, image_rotate),
                    ROW(record, image_mir_flip), ROW(record, image_color_switchable),
                    ROW(record, image_cur_color)}) +
         heading("红外数据信息") + describe("ir_data_info.", record.ir_data_info) + heading("温度数据信息") +
         describe("temp_data_info.", record.temp_data_info) + heading("可见光图片信息") +
         describe("vl_data_info.", record.vl_data_info);
}

// The tables come last and print through describeTable, as the record holds only their lengths and
// pointers. A table without bytes leaves just the heading.
std::string describeFactory(const Record& record) {
  const DefaultTempInfo& def = record.fact_temp_param.def_temp_info;
  const RealtimeTempInfo& realtime = record.fact_temp_param.realtime_temp_info;
  const StatusTempInfo& status = record.fact_temp_param.status_temp_info;
  std::string text = heading("出厂测温参数");
  text += lines("fact_temp_param.def_temp_info.",
                {ROW(def, ems), ROW(def, tau), ROW(def, ta), ROW(def, tu), ROW(def, dist), ROW(def, A0),
                 ROW(def, B0), ROW(def, A1), ROW(def, B1)});
  text += heading("实时参数");
  text += lines("fact_temp_param.realtime_temp_info.",
                {ROW(realtime, sensor_temp), ROW(realtime, shutter_temp), ROW(realtime, lens_temp)});
  text += heading("状态信息");
  text += lines("fact_temp_param.status_temp_info.",
                {ROW(status, env_correct_status), ROW(status, dist_correct_status),
                 ROW(status, temp_map_status), ROW(status, gain_status)});
  text += heading("标定数据");
  text += describeTable("dist_table", kDistTable.bytes(record));
  return text + describeTable("nuc_t_table", kNucTable.bytes(record));
}

// Prints the number of measurements but does not walk the list, so it needs no valid list pointer.
std::string describeMeasuring(const TempParam& user, const TempInfo& info) {
  std::string text = heading("用户参数");
  text += lines("temp_param.",
                {ROW(user, env_temp), ROW(user, dist), ROW(user, ems), ROW(user, hum), ROW(user, ref_temp)});
  text += heading("测温信息");
  return text + lines("temp_info.", {ROW(info, temp_unit), ROW(info, center_temp), ROW(info, max_temp),
                                     ROW(info, min_temp), ROW(info, temp_measure_num)});
}

std::string describeMixing(const MixParam& mix) {
  std::string text = lines("mix_param.", {ROW(mix, mix_type)});
  for (std::size_t i = 0; i < kShownCorrections; ++i) {
    text += formatText("mix_param.correction_asix[%zu] = %f\n", i, mix.correction_asix[i]);
  }
  // Marks that the array goes on after the entries shown.
  return text + "...\n";
}

#undef ROW

}  // namespace

// A null record gives an empty string. The factory parameters follow the header under the APP2
// banner, set apart by their headings alone.
std::string kjpegAllDataToString(const Kjpeg_AllData_t* record) {
  if (record == nullptr) return {};
  std::string text = banner(2) + describeHeader(*record) + describeFactory(*record);
  text += banner(5) + describeMeasuring(record->temp_param, record->temp_info);
  text += banner(6) + describeMixing(record->mix_param);
  // The cameras stand under this banner although the file has them in APP9.
  return text + banner(7) + describe("ir_cam_info.", record->ir_cam_info) +
         describe("vl_cam_info.", record->vl_cam_info);
}

}  // namespace talov7
