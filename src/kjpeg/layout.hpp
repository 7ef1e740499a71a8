/*
 * Fixes which bytes of the in-memory record go into which segment of the photo. The struct itself
 * is the file format: a Slice names a half-open stretch of it and the marker it goes under, and
 * readers and writers copy those bytes straight in or out through Slice::of. The slices skip the
 * places where the struct holds pointers, since the data behind them travels separately. The
 * static_asserts pin the layout, so a changed field stops the build instead of silently changing
 * the format.
 */
#pragma once

// Where the record's bytes go in the file.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "talov7/kjpeg/record.hpp"

namespace talov7::kjpeg {

using Record = Kjpeg_AllData_t;
using Bytes = std::span<const std::uint8_t>;

/// The second byte of a segment's marker.
enum APP_Section_t : std::uint8_t {
  // The names count up by one, to 0xE9 for kApp9. Range tests on marker bytes, as in runs and in
  // the order of a record's segments, rely on this.
  kApp0 = 0xE0,
  kApp1,
  kApp2,
  kApp3,
  kApp4,
  kApp5,
  kApp6,
  kApp7,
  kApp8,
  kApp9
};

/// The bytes of the record that open the payload of a segment.
struct Slice {
  APP_Section_t marker;
  // Offsets into the record, not into the file; end is the first byte that no longer belongs.
  std::size_t begin;
  std::size_t end;

  constexpr std::size_t size() const { return end - begin; }
  // A view, not a copy: it is valid only as long as the record lives.
  Bytes of(const Record& record) const {
    return {reinterpret_cast<const std::uint8_t*>(&record) + begin, size()};
  }
  // Writing through this view sets the fields themselves, with no conversion of byte order.
  std::span<std::uint8_t> of(Record& record) const {
    return {reinterpret_cast<std::uint8_t*>(&record) + begin, size()};
  }
};

// Stops at offset 80, before the three block pointers, whose values would mean nothing in a file.
inline constexpr Slice kHeader{kApp2, 0, offsetof(Record, ir_data)};
// Bytes 104 to 310. The table lengths and pointers behind them alternate in memory, so they can't
// be part of one copied stretch.
inline constexpr Slice kFactory{kApp4, offsetof(Record, fact_temp_param),
                                offsetof(Record, fact_temp_param.cal_temp_info)};
// Bytes 335 to 376. It includes temp_measure_num but ends before the list pointer, so a reader
// knows the count before it reaches the measurements.
inline constexpr Slice kMeasuring{kApp5, offsetof(Record, temp_param), offsetof(Record, temp_measure_list)};
// Resumes at 385, behind the 8-byte list pointer. From here to the record's end the slices adjoin
// without gaps.
inline constexpr Slice kMixing{kApp6, offsetof(Record, mix_param), offsetof(Record, ins_info)};
inline constexpr Slice kInstrument{kApp7, offsetof(Record, ins_info), offsetof(Record, user_set_param)};
inline constexpr Slice kDisplay{kApp8, offsetof(Record, user_set_param), offsetof(Record, ir_cam_info)};
inline constexpr Slice kCameras{kApp9, offsetof(Record, ir_cam_info), sizeof(Record)};

/// The segments that follow the measurements, in order.
inline constexpr Slice kClosingSlices[] = {kMixing, kInstrument, kDisplay, kCameras};

/// What the file holds of each node.
inline constexpr std::size_t kMeasurementSize = offsetof(list_node, next);

/// A raw block's size with the zero bytes that follow it in the file.
inline constexpr std::size_t kBlockAlignment = 64;
// Rounds up to a multiple of 64: 100 becomes 128, while 0 and 64 stay as they are. A size within
// 63 of the 64-bit maximum would wrap, so holdsRawBlocks and measurePacked bound the announced
// size first.
constexpr std::uint64_t get_aligned_size(std::uint64_t size) {
  return (size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
}

/// The first two numbers of a version, which alone decide whether it can be handled.
struct Version {
  std::uint8_t first;
  std::uint8_t second;
};
inline constexpr Version kRecordVersion{0, 2};
inline constexpr Version kFactoryVersion{0, 1};

// Bytes after the second are ignored, so 0.2.0 and 0.2.7 both pass for {0, 2}. Fewer than two
// bytes give false instead of a read past the end.
constexpr bool check_version(Bytes bytes, Version version) {
  return bytes.size() >= 2 && bytes[0] == version.first && bytes[1] == version.second;
}

// Photos on disk depend on every one of these numbers.
static_assert(std::endian::native == std::endian::little && std::numeric_limits<float>::is_iec559);
// The odd total shows that the record has no padding. A node is 116 stored bytes plus an 8-byte
// next pointer, so a build with 4-byte pointers fails here.
static_assert(sizeof(Record) == 1409 && sizeof(list_node) == 124 && kMeasurementSize == 116);
static_assert(sizeof(DataInfo) == 16 && sizeof(CameraInfo) == 384);
// The header's 80 bytes also serve to recognise a record: holdsRecordHeader compares an APP2
// payload with exactly this size.
static_assert(kHeader.size() == 80 && kFactory.size() == 207 && kMeasuring.size() == 42);
static_assert(kMixing.size() == 192 && kInstrument.size() == 32 && kDisplay.size() == 32 &&
              kCameras.size() == 768);

// The offset counts from the start of Type. For a nested type it adds to the place of the outer
// field: data_format is at 8 in DataInfo, so that of ir_data_info is at 32 + 8 = 40 in the record.
#define TALOV7_AT(offset, Type, field) static_assert(offsetof(Type, field) == (offset))
TALOV7_AT(4, Record, kjpeg_sign);
TALOV7_AT(12, Record, image_org_type);
TALOV7_AT(13, Record, image_disp_type);
TALOV7_AT(14, Record, image_rotate);
TALOV7_AT(15, Record, image_mir_flip);
TALOV7_AT(16, Record, image_color_switchable);
TALOV7_AT(17, Record, image_cur_color);
TALOV7_AT(32, Record, ir_data_info);
TALOV7_AT(48, Record, temp_data_info);
TALOV7_AT(64, Record, vl_data_info);
TALOV7_AT(80, Record, ir_data);
TALOV7_AT(88, Record, temp_data);
TALOV7_AT(96, Record, vl_data);
TALOV7_AT(104, Record, fact_temp_param);
TALOV7_AT(108, Record, fact_temp_param.def_temp_info.ems);
TALOV7_AT(109, Record, fact_temp_param.def_temp_info.tau);
TALOV7_AT(110, Record, fact_temp_param.def_temp_info.ta);
TALOV7_AT(112, Record, fact_temp_param.def_temp_info.tu);
TALOV7_AT(114, Record, fact_temp_param.def_temp_info.dist);
TALOV7_AT(116, Record, fact_temp_param.def_temp_info.A0);
TALOV7_AT(120, Record, fact_temp_param.def_temp_info.B0);
TALOV7_AT(124, Record, fact_temp_param.def_temp_info.A1);
TALOV7_AT(128, Record, fact_temp_param.def_temp_info.B1);
TALOV7_AT(132, Record, fact_temp_param.def_temp_info.P0);
TALOV7_AT(136, Record, fact_temp_param.def_temp_info.P1);
TALOV7_AT(140, Record, fact_temp_param.def_temp_info.P2);
TALOV7_AT(172, Record, fact_temp_param.realtime_temp_info.sensor_temp);
TALOV7_AT(174, Record, fact_temp_param.realtime_temp_info.shutter_temp);
TALOV7_AT(176, Record, fact_temp_param.realtime_temp_info.lens_temp);
TALOV7_AT(204, Record, fact_temp_param.status_temp_info.gain_status);
TALOV7_AT(205, Record, fact_temp_param.status_temp_info.env_correct_status);
TALOV7_AT(206, Record, fact_temp_param.status_temp_info.dist_correct_status);
TALOV7_AT(207, Record, fact_temp_param.status_temp_info.temp_map_status);
// These four fields fill bytes 311 to 334, between kFactory and kMeasuring, and lie in no slice.
TALOV7_AT(311, Record, fact_temp_param.cal_temp_info.dist_table_len);
TALOV7_AT(315, Record, fact_temp_param.cal_temp_info.dist_table);
TALOV7_AT(323, Record, fact_temp_param.cal_temp_info.nuc_t_table_len);
TALOV7_AT(327, Record, fact_temp_param.cal_temp_info.nuc_t_table);
TALOV7_AT(335, Record, temp_param.env_temp);
TALOV7_AT(339, Record, temp_param.dist);
TALOV7_AT(343, Record, temp_param.ems);
TALOV7_AT(347, Record, temp_param.hum);
TALOV7_AT(351, Record, temp_param.ref_temp);
TALOV7_AT(367, Record, temp_info.temp_unit);
TALOV7_AT(368, Record, temp_info.center_temp);
TALOV7_AT(369, Record, temp_info.max_temp);
TALOV7_AT(370, Record, temp_info.min_temp);
TALOV7_AT(371, Record, temp_info.temp_measure_num);
TALOV7_AT(377, Record, temp_measure_list);
TALOV7_AT(385, Record, mix_param.mix_type);
TALOV7_AT(394, Record, mix_param.correction_asix);
TALOV7_AT(577, Record, ins_info.workMode);
TALOV7_AT(578, Record, ins_info.integralTime);
TALOV7_AT(582, Record, ins_info.integratTimeHdr);
TALOV7_AT(586, Record, ins_info.gainState);
TALOV7_AT(587, Record, ins_info.tempControlEnable);
TALOV7_AT(588, Record, ins_info.currentDeviceTemp);
TALOV7_AT(609, Record, user_set_param.isothermalMax);
TALOV7_AT(613, Record, user_set_param.isothermalMin);
TALOV7_AT(617, Record, user_set_param.chromaBarMax);
TALOV7_AT(621, Record, user_set_param.chromaBarMin);
// Two blocks of 384 bytes close the record: 641 + 384 = 1025, and 1025 + 384 = 1409.
TALOV7_AT(641, Record, ir_cam_info);
TALOV7_AT(1025, Record, vl_cam_info);

TALOV7_AT(8, DataInfo, data_format);
TALOV7_AT(10, DataInfo, width);
TALOV7_AT(12, DataInfo, height);
TALOV7_AT(14, DataInfo, bit_num);

TALOV7_AT(64, CameraInfo, desc);
TALOV7_AT(128, CameraInfo, pn);
TALOV7_AT(192, CameraInfo, sn);
TALOV7_AT(256, CameraInfo, fw_version);
TALOV7_AT(320, CameraInfo, aperture_value);
TALOV7_AT(324, CameraInfo, focal_len);

// Offsets within one stored node. In the APP5 payload the node with index i begins at 42 + 116 *
// i, so index 2 begins at 274.
TALOV7_AT(1, list_node, label);
TALOV7_AT(65, list_node, x1);
TALOV7_AT(67, list_node, y1);
TALOV7_AT(69, list_node, x2_or_r1);
TALOV7_AT(71, list_node, y2_or_r2);
TALOV7_AT(73, list_node, dist);
TALOV7_AT(77, list_node, ems);
TALOV7_AT(81, list_node, refTemp);
TALOV7_AT(85, list_node, maxTemp);
TALOV7_AT(89, list_node, minTemp);
TALOV7_AT(93, list_node, avgTemp);
TALOV7_AT(97, list_node, maxTempPointX);
TALOV7_AT(99, list_node, maxTempPointY);
TALOV7_AT(101, list_node, minTempPointX);
TALOV7_AT(103, list_node, minTempPointY);
#undef TALOV7_AT

}  // namespace talov7::kjpeg
