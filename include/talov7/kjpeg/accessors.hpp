#pragma once

// A photo record and its blocks as objects with properties. None of them locks: use a record on one
// thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "talov7/kjpeg/record.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"

// Each class below is a table whose rows tie a getter and a setter to a field of its `block()`.

/// A number.
#define TALOV7_NUMBER(Type, getter, setter, field)                 \
  Type getter() const {                                            \
    return block() ? block()->field : 0;                           \
  }                                                                \
  void setter(Type value) {                                        \
    static_assert(std::is_same_v<Type, decltype(block()->field)>); \
    if (block()) block()->field = value;                           \
  }

/// A text. It is cut to the whole characters within 63 bytes; setting an empty one changes nothing.
#define TALOV7_TEXT(getter, setter, field)          \
  std::string getter() const {                      \
    return block() ? readText(block()->field) : ""; \
  }                                                 \
  void setter(std::string_view text) {              \
    if (block()) writeText(block()->field, text);   \
  }

/// The first `count` reserved bytes. Setting writes as many as both the list and the range have.
#define TALOV7_RESERVED(count)                                                     \
  std::vector<std::uint8_t> dataInfoReserved() const {                             \
    if (!block()) return {};                                                       \
    return {block()->reserved, block()->reserved + (count)};                       \
  }                                                                                \
  void setDataInfoReserved(const std::vector<std::uint8_t>& bytes) {               \
    if (block()) writeBytes(std::span(block()->reserved).first<(count)>(), bytes); \
  }

#pragma GCC visibility push(default)
namespace talov7 {

/// Works on a record that it does not own. Without one, its properties read as zero and ignore changes.
class TQBaseData {
 public:
  virtual ~TQBaseData() = default;

  kjpeg::Kjpeg_AllData_t* allData() const { return allData_; }
  void setAllData(kjpeg::Kjpeg_AllData_t* record) { allData_ = record; }

 protected:
  /// The block that a path of members leads to; null without a record.
  template <auto... kPath>
  auto* blockAt() const {
    // clang-format off
    return allData_ ? &((*allData_) .* ... .* kPath) : nullptr;
    // clang-format on
  }

  static std::string readText(const kjpeg::TextField& field);
  static void writeText(kjpeg::TextField& field, std::string_view text);
  static void writeBytes(std::span<std::uint8_t> field, std::span<const std::uint8_t> bytes);

 private:
  kjpeg::Kjpeg_AllData_t* allData_ = nullptr;
};

namespace kjpeg {

/// The accessor of the block at `kPath`.
template <auto... kPath>
class BlockAccessor : public TQBaseData {
 protected:
  auto* block() const { return blockAt<kPath...>(); }
};

/// The accessor of one of the blocks within the factory parameters.
template <auto kBlock>
using FactoryAccessor = BlockAccessor<&Kjpeg_AllData_t::fact_temp_param, kBlock>;

/// The accessor for one occurrence of a block that the record has several of.
template <typename Accessor, auto kBlock>
class AccessorAt : public Accessor {
  auto block() const -> decltype(&(std::declval<Kjpeg_AllData_t&>().*kBlock)) override {
    return this->template blockAt<kBlock>();
  }
};

}  // namespace kjpeg

/// The description of a raw block. This class keeps values of its own; the next three use the record's.
class TQDataInfoData : public TQBaseData {
  virtual kjpeg::DataInfo* block() const { return &own_; }
  mutable kjpeg::DataInfo own_{};

 public:
  TALOV7_NUMBER(std::uint64_t, dataSize, setDataSize, data_size)
  TALOV7_NUMBER(std::uint16_t, dataFormat, setDataFormat, data_format)
  TALOV7_NUMBER(std::uint16_t, width, setWidth, width)
  TALOV7_NUMBER(std::uint16_t, height, setHeight, height)
  TALOV7_NUMBER(std::uint8_t, bitNum, setBitNum, bit_num)
  TALOV7_NUMBER(std::uint8_t, dataInfoReserved, setDataInfoReserved, reserved)
};

using TQIRDataInfoData = kjpeg::AccessorAt<TQDataInfoData, &kjpeg::Kjpeg_AllData_t::ir_data_info>;
using TQTempDataInfoData = kjpeg::AccessorAt<TQDataInfoData, &kjpeg::Kjpeg_AllData_t::temp_data_info>;
using TQVLDataInfoData = kjpeg::AccessorAt<TQDataInfoData, &kjpeg::Kjpeg_AllData_t::vl_data_info>;

/// The factory's default measuring conditions and coefficients.
class TQFactDefaultTempInfo : public kjpeg::FactoryAccessor<&kjpeg::FactTempParam::def_temp_info> {
 public:
  TALOV7_NUMBER(std::uint8_t, ems, setEms, ems)
  TALOV7_NUMBER(std::uint8_t, tau, setTau, tau)
  TALOV7_NUMBER(std::uint16_t, ta, setTa, ta)
  TALOV7_NUMBER(std::uint16_t, tu, setTu, tu)
  TALOV7_NUMBER(std::uint16_t, dist, setDist, dist)
  TALOV7_NUMBER(std::int32_t, A0, setA0, A0)
  TALOV7_NUMBER(std::int32_t, B0, setB0, B0)
  TALOV7_NUMBER(std::int32_t, A1, setA1, A1)
  TALOV7_NUMBER(std::int32_t, B1, setB1, B1)
  TALOV7_NUMBER(std::uint32_t, P0, setP0, P0)
  TALOV7_NUMBER(std::int32_t, P1, setP1, P1)
  TALOV7_NUMBER(std::int32_t, P2, setP2, P2)
  TALOV7_RESERVED(8)
};

/// The camera's own temperatures at the shot.
class TQFactRealTimeTempInfo : public kjpeg::FactoryAccessor<&kjpeg::FactTempParam::realtime_temp_info> {
 public:
  TALOV7_NUMBER(std::uint16_t, sensorTemp, setSensorTemp, sensor_temp)
  TALOV7_NUMBER(std::uint16_t, shutterTemp, setShutterTemp, shutter_temp)
  TALOV7_NUMBER(std::uint16_t, lensTemp, setLensTemp, lens_temp)
  TALOV7_RESERVED(26)
};

/// The gain and the corrections in force at the shot.
class TQFactStatusTempInfo : public kjpeg::FactoryAccessor<&kjpeg::FactTempParam::status_temp_info> {
 public:
  TALOV7_NUMBER(std::uint8_t, gainStatus, setGainStatus, gain_status)
  TALOV7_NUMBER(std::uint8_t, envCorrectStatus, setEnvCorrectStatus, env_correct_status)
  TALOV7_NUMBER(std::uint8_t, distCorrectStatus, setDistCorrectStatus, dist_correct_status)
  TALOV7_NUMBER(std::uint8_t, tempMapStatus, setTempMapStatus, temp_map_status)
  TALOV7_RESERVED(103)
};

/// The two factory tables and their lengths in entries.
class TQFactDistTempInfo : public kjpeg::FactoryAccessor<&kjpeg::FactTempParam::cal_temp_info> {
 public:
  TALOV7_NUMBER(std::uint32_t, distLenth, setDistLenth, dist_table_len)
  TALOV7_NUMBER(std::uint32_t, nucTLenth, setNucTLenth, nuc_t_table_len)

  /// The record's tables; null when absent, as they are after `TQJPEGSDK` has packed the record.
  const std::uint16_t* distTable() const { return block() ? block()->dist_table : nullptr; }
  const std::uint16_t* nucTTable() const { return block() ? block()->nuc_t_table : nullptr; }

  /// Gives the record a copy of as many entries as the table's length says, so set that first. Null
  /// removes the table.
  void setDistTable(const std::uint16_t* entries);
  void setNucTTable(const std::uint16_t* entries);
};

/// The user's ambient temperature, target distance, emissivity, humidity and reflected temperature.
class TQUserTempInfo : public kjpeg::BlockAccessor<&kjpeg::Kjpeg_AllData_t::temp_param> {
 public:
  TALOV7_NUMBER(float, envTemp, setEnvTemp, env_temp)
  TALOV7_NUMBER(float, dist, setDist, dist)
  TALOV7_NUMBER(float, ems, setEms, ems)
  TALOV7_NUMBER(float, hum, setHum, hum)
  TALOV7_NUMBER(float, refTemp, setRefTemp, ref_temp)
};

/// What was measured over the whole picture, and the number of measurements.
class TQCalTempInfo : public kjpeg::BlockAccessor<&kjpeg::Kjpeg_AllData_t::temp_info> {
 public:
  TALOV7_NUMBER(std::uint8_t, tempUnit, setTempUnit, temp_unit)
  TALOV7_NUMBER(std::uint8_t, centerTemp, setCenterTemp, center_temp)
  TALOV7_NUMBER(std::uint8_t, maxTemp, setMaxTemp, max_temp)
  TALOV7_NUMBER(std::uint8_t, minTemp, setMinTemp, min_temp)
  TALOV7_NUMBER(std::uint16_t, tempMeasureNum, setTempMeasureNum, temp_measure_num)
};

/// How the infrared and the visible-light picture are mixed.
class TQMixParam : public kjpeg::BlockAccessor<&kjpeg::Kjpeg_AllData_t::mix_param> {
 public:
  TALOV7_NUMBER(std::uint8_t, mixType, setMixType, mix_type)

  /// The list last set on this object, not the record's values: nothing after unpacking.
  const std::optional<std::vector<float>>& correctionAsix() const { return correctionAsix_; }

  /// Writes the first 30 values to the record; an empty list changes nothing.
  void setCorrectionAsix(const std::vector<float>& values);

 private:
  std::optional<std::vector<float>> correctionAsix_;
};

/// The instrument's state. To reach it, make one of these and give it the record.
class TQInsInfo : public kjpeg::BlockAccessor<&kjpeg::Kjpeg_AllData_t::ins_info> {
 public:
  TALOV7_NUMBER(std::uint8_t, workMode, setWorkMode, workMode)
  TALOV7_NUMBER(std::uint32_t, integralTime, setIntegralTime, integralTime)
  TALOV7_NUMBER(std::uint32_t, integratTimeHdr, setIntegratTimeHdr, integratTimeHdr)
  TALOV7_NUMBER(std::uint8_t, gainState, setGainState, gainState)
  TALOV7_NUMBER(std::uint8_t, tempControlEnable, setTempControlEnable, tempControlEnable)
  TALOV7_NUMBER(float, currentDeviceTemp, setCurrentDeviceTemp, currentDeviceTemp)
  TALOV7_RESERVED(17)
};

/// The limits of the isotherm and of the colour bar. To reach them, make one of these and give it the record.
class TQUserSetParam : public kjpeg::BlockAccessor<&kjpeg::Kjpeg_AllData_t::user_set_param> {
 public:
  TALOV7_NUMBER(float, isothermalMax, setIsothermalMax, isothermalMax)
  TALOV7_NUMBER(float, isothermalMin, setIsothermalMin, isothermalMin)
  TALOV7_NUMBER(float, chromaBarMax, setChromaBarMax, chromaBarMax)
  TALOV7_NUMBER(float, chromaBarMin, setChromaBarMin, chromaBarMin)
  TALOV7_RESERVED(16)
};

/// The description of a camera: the infrared one or the visible-light one.
class TQCameraInfo : public TQBaseData {
  virtual kjpeg::CameraInfo* block() const = 0;

 public:
  TALOV7_TEXT(manufacturer, setManufacturer, manufacturer)
  TALOV7_TEXT(desc, setDesc, desc)
  TALOV7_TEXT(pn, setPn, pn)
  TALOV7_TEXT(sn, setSn, sn)
  TALOV7_TEXT(fwVersion, setFwVersion, fw_version)
  TALOV7_NUMBER(float, apertureValue, setApertureValue, aperture_value)
  TALOV7_NUMBER(float, focalLen, setFocalLen, focal_len)
};

using TQIRCameraInfo = kjpeg::AccessorAt<TQCameraInfo, &kjpeg::Kjpeg_AllData_t::ir_cam_info>;
using TQVLCameraInfo = kjpeg::AccessorAt<TQCameraInfo, &kjpeg::Kjpeg_AllData_t::vl_cam_info>;

/// One measurement drawn on the photo, as a plain value.
struct TQTempMeasureInfo {
  std::uint8_t type = 0;
  std::string label;  ///< Stored up to 63 bytes.
  std::uint16_t x1 = 0, y1 = 0;
  std::uint16_t x2_or_r1 = 0, y2_or_r2 = 0;  ///< The second corner, or the two radii.
  float dist = 0, ems = 0, refTemp = 0, maxTemp = 0, minTemp = 0, avgTemp = 0;
  std::uint16_t maxTempPointX = 0, maxTempPointY = 0, minTempPointX = 0, minTempPointY = 0;

  bool operator==(const TQTempMeasureInfo&) const = default;
};

/// Owns one record, all zero at first, and frees what the record owns when it is destroyed. `TQJPEGSDK`
/// packs it once the versions are 0.2 and 0.1.
class TQJPEGAllData {
  kjpeg::Kjpeg_AllData_t* block() const { return &record_; }

 public:
  TQJPEGAllData();
  TQJPEGAllData(const TQJPEGAllData&) = delete;
  TQJPEGAllData& operator=(const TQJPEGAllData&) = delete;
  ~TQJPEGAllData();

  static std::shared_ptr<TQJPEGAllData> create();

  /// One object for the whole process.
  static std::shared_ptr<TQJPEGAllData> sharedInstance();

  /// The record, for the coder's functions and for accessors of the host's own.
  kjpeg::Kjpeg_AllData_t* allData() const { return &record_; }

  /// Four numbers of 8 bits, as in "0.2.0.0". Missing parts are set to 0; a text of more than four parts
  /// changes nothing.
  std::string kjpegVersion() const;
  void setKjpegVersion(std::string_view version);
  std::string factTempParamVersion() const;
  void setFactTempParamVersion(std::string_view version);

  /// All 8 bytes of the signature, zero bytes too; nothing when they are not UTF-8.
  std::optional<std::string> kjpegSign() const;

  /// Stores the first 8 bytes and fills up with zero bytes.
  void setKjpegSign(std::optional<std::string_view> sign);

  TALOV7_NUMBER(std::uint8_t, imageOrgType, setImageOrgType, image_org_type)
  TALOV7_NUMBER(std::uint8_t, imageDispType, setImageDispType, image_disp_type)
  TALOV7_NUMBER(std::uint8_t, imageRotate, setImageRotate, image_rotate)
  TALOV7_NUMBER(std::uint8_t, imageMirFlip, setImageMirFlip, image_mir_flip)
  TALOV7_NUMBER(std::uint8_t, imageColorSwitchable, setImageColorSwitchable, image_color_switchable)
  TALOV7_NUMBER(std::uint16_t, imageCurColor, setImageCurColor, image_cur_color)

  /// The accessors of the record's blocks.
  TQDataInfoData& irDataInfo() { return *irDataInfo_; }
  TQDataInfoData& tempDataInfo() { return *tempDataInfo_; }
  TQDataInfoData& vlDataInfo() { return *vlDataInfo_; }
  TQFactDefaultTempInfo& factDefaultTempInfo() { return factDefaultTempInfo_; }
  TQFactRealTimeTempInfo& factRealTimeTempInfo() { return factRealTimeTempInfo_; }
  TQFactStatusTempInfo& factStatusTempInfo() { return factStatusTempInfo_; }
  TQFactDistTempInfo& factDistTempInfo() { return factDistTempInfo_; }
  TQUserTempInfo& userTempInfo() { return userTempInfo_; }
  TQCalTempInfo& calTempInfo() { return calTempInfo_; }
  TQMixParam& mixParam() { return mixParam_; }
  TQCameraInfo& irCameraInfo() { return irCameraInfo_; }
  TQCameraInfo& vlCameraInfo() { return vlCameraInfo_; }

  /// Replaces an accessor by one to which the caller gives the record. Null changes nothing.
  void setIrDataInfo(std::shared_ptr<TQDataInfoData> info);
  void setTempDataInfo(std::shared_ptr<TQDataInfoData> info);
  void setVlDataInfo(std::shared_ptr<TQDataInfoData> info);

  /// A copy of a raw block: its data size in bytes, or as many as its buffer has. Nothing without a buffer.
  std::optional<Data> irOriginData() const;
  std::optional<Data> tempOriginData() const;
  std::optional<Data> vlOriginData() const;

  /// Points a raw block at these bytes, without a copy, and keeps them alive. The data size is the
  /// caller's to set; a block with fewer bytes than that is not packed.
  void setIrOriginData(const Data& data);
  void setTempOriginData(const Data& data);
  void setVlOriginData(const Data& data);

  /// Reads a raw block from the start of a file, so set its data size first. False, leaving the block
  /// without a buffer, when the file cannot be read or is too short.
  bool setIrOriginDataFilePath(const Path& path);
  bool setTempOriginDataFilePath(const Path& path);
  bool setVLOriginDataFilePath(const Path& path);

  /// The measurements, in order.
  std::vector<TQTempMeasureInfo> tempMessureInfo() const;

  /// Replaces the measurements; an empty list changes nothing. Their number is the caller's to set, with
  /// `calTempInfo().setTempMeasureNum()`.
  void setTempMessureInfo(const std::vector<TQTempMeasureInfo>& measurements);

 private:
  mutable kjpeg::Kjpeg_AllData_t record_{};
  std::shared_ptr<TQDataInfoData> irDataInfo_ = std::make_shared<TQIRDataInfoData>();
  std::shared_ptr<TQDataInfoData> tempDataInfo_ = std::make_shared<TQTempDataInfoData>();
  std::shared_ptr<TQDataInfoData> vlDataInfo_ = std::make_shared<TQVLDataInfoData>();
  TQFactDefaultTempInfo factDefaultTempInfo_;
  TQFactRealTimeTempInfo factRealTimeTempInfo_;
  TQFactStatusTempInfo factStatusTempInfo_;
  TQFactDistTempInfo factDistTempInfo_;
  TQUserTempInfo userTempInfo_;
  TQCalTempInfo calTempInfo_;
  TQMixParam mixParam_;
  TQIRCameraInfo irCameraInfo_;
  TQVLCameraInfo vlCameraInfo_;
};

/// Brings version and signature texts into the record's form. Any thread.
class TQDataChecker {
 public:
  /// The integer value of each "."-separated part, and 0 for missing ones; nothing for no text or for
  /// more than four parts.
  static std::optional<std::array<std::int64_t, 4>> isDataVersion(std::optional<std::string_view> text);

  /// The text cut, or filled with spaces, to 8 characters; nothing for no text.
  static std::optional<std::string> checkSign(std::optional<std::string_view> text);
};

/// Each interface has a single implementation, or a single base class, which stands for it.
using TQDataInfoInterface = TQDataInfoData;
using TQFactDefaultTempInfoInterface = TQFactDefaultTempInfo;
using TQFactRealTimeTempInfoInterface = TQFactRealTimeTempInfo;
using TQFactStatusTempInfoInterface = TQFactStatusTempInfo;
using TQFactCalculateTempInfoInterface = TQFactDistTempInfo;
using TQUserTempInfoInterface = TQUserTempInfo;
using TQCalTempInfoInterface = TQCalTempInfo;
using TQMixParamInterface = TQMixParam;
using TQInsInfoInterface = TQInsInfo;
using TQUserSetParamInterface = TQUserSetParam;
using TQCameraInfoInterface = TQCameraInfo;
using TQJPEGAllDataInterface = TQJPEGAllData;

}  // namespace talov7
#pragma GCC visibility pop

#undef TALOV7_NUMBER
#undef TALOV7_TEXT
#undef TALOV7_RESERVED
