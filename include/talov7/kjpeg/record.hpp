#pragma once

// The record of one radiometric photograph. Slices of it are written to the file as they stand, so its
// layout is a file format (docs/file_formats.md): packed and little-endian. Most fields are therefore
// misaligned: copy them, and keep no pointer or reference to one. The SDK only stores these values; their
// units are the host's.

#include <cstdint>

#pragma GCC visibility push(default)
namespace talov7::kjpeg {

/// Zero-terminated UTF-8.
using TextField = char[64];

/// The most measurements that fit into their segment.
inline constexpr int kMaxMeasurements = 564;

/// Values of `image_org_type`: the raw blocks without which a record is not packed. Any other value
/// demands none.
enum ImageOrgType : std::uint8_t {
  kOrgNone,
  kOrgIr,
  kOrgTemp,
  kOrgVl,
  kOrgIrTemp,
  kOrgIrVl,
  kOrgTempVl,
  kOrgIrTempVl,
};

/// Describes one raw block.
struct [[gnu::packed]] DataInfo {
  std::uint64_t data_size;  ///< In bytes.
  std::uint16_t data_format;
  std::uint16_t width;  ///< In pixels, like `height`.
  std::uint16_t height;
  std::uint8_t bit_num;  ///< Bits per sample.
  std::uint8_t reserved;
};

/// The factory's default measuring conditions and coefficients.
struct [[gnu::packed]] DefaultTempInfo {
  std::uint8_t ems, tau;
  std::uint16_t ta, tu, dist;
  std::int32_t A0, B0, A1, B1;
  std::uint32_t P0;
  std::int32_t P1, P2;
  std::uint8_t reserved[28];
};

/// The camera's own temperatures at the shot.
struct [[gnu::packed]] RealtimeTempInfo {
  std::uint16_t sensor_temp, shutter_temp, lens_temp;
  std::uint8_t reserved[26];
};

/// The gain and the corrections in force at the shot.
struct [[gnu::packed]] StatusTempInfo {
  std::uint8_t gain_status, env_correct_status, dist_correct_status, temp_map_status;
  std::uint8_t reserved[103];
};

/// The two factory tables; a length counts 16-bit entries.
struct [[gnu::packed]] CalTempInfo {
  std::uint32_t dist_table_len;
  std::uint16_t* dist_table;
  std::uint32_t nuc_t_table_len;
  std::uint16_t* nuc_t_table;
};

/// The factory's temperature parameters.
struct [[gnu::packed]] FactTempParam {
  std::uint8_t fact_temp_param_version[4];  ///< The coder handles 0.1.x.x.
  DefaultTempInfo def_temp_info;
  RealtimeTempInfo realtime_temp_info;
  StatusTempInfo status_temp_info;
  CalTempInfo cal_temp_info;
};

/// The user's ambient temperature, target distance, emissivity, humidity and reflected temperature.
struct [[gnu::packed]] TempParam {
  float env_temp, dist, ems, hum, ref_temp;
  std::uint8_t reserved[12];
};

/// What was measured over the whole picture.
struct [[gnu::packed]] TempInfo {
  std::uint8_t temp_unit, center_temp, max_temp, min_temp;
  std::uint16_t temp_measure_num;  ///< The number of nodes in `temp_measure_list`.
  std::uint8_t reserved[4];
};

/// One measurement drawn on the photo.
struct [[gnu::packed]] list_node {
  std::uint8_t type;
  TextField label;
  std::uint16_t x1, y1;
  std::uint16_t x2_or_r1, y2_or_r2;  ///< The second corner, or the two radii.
  float dist, ems, refTemp, maxTemp, minTemp, avgTemp;
  std::uint16_t maxTempPointX, maxTempPointY, minTempPointX, minTempPointY;
  std::uint8_t reserved[11];
  list_node* next;  ///< Null at the end of the list.
};

/// How the infrared and the visible-light picture are mixed.
struct [[gnu::packed]] MixParam {
  std::uint8_t mix_type;
  float unnamed[2];
  float correction_asix[30];
  std::uint8_t reserved[63];
};

/// The instrument's state.
struct [[gnu::packed]] InsInfo {
  std::uint8_t workMode;
  std::uint32_t integralTime, integratTimeHdr;
  std::uint8_t gainState, tempControlEnable;
  float currentDeviceTemp;
  std::uint8_t reserved[17];
};

/// The limits of the isotherm and of the colour bar.
struct [[gnu::packed]] UserSetParam {
  float isothermalMax, isothermalMin, chromaBarMax, chromaBarMin;
  std::uint8_t reserved[16];
};

/// Describes one camera.
struct [[gnu::packed]] CameraInfo {
  TextField manufacturer, desc;
  TextField pn, sn;  ///< Part number and serial number.
  TextField fw_version;
  float aperture_value, focal_len;
  std::uint8_t reserved[56];
};

/// A new record is all zero: `Kjpeg_AllData_t record{}`. It owns what the SDK allocates for it, until
/// `kjpeg_coder_unpack_release`. Memory that the host points it at is only borrowed. It may be copied like
/// any struct; release just one of the copies. A copy of a `TQJPEGAllData`'s record only borrows.
struct [[gnu::packed]] Kjpeg_AllData_t {
  std::uint8_t kjpeg_version[4];  ///< The coder handles 0.2.x.x.
  std::uint8_t kjpeg_sign[8];     ///< Eight characters without a terminator.
  std::uint8_t image_org_type;    ///< An `ImageOrgType`.
  std::uint8_t image_disp_type, image_rotate, image_mir_flip, image_color_switchable;
  std::uint16_t image_cur_color;
  std::uint8_t reserved[13];
  DataInfo ir_data_info, temp_data_info, vl_data_info;  ///< Infrared, temperature, visible light.
  std::uint8_t *ir_data, *temp_data, *vl_data;          ///< Each as long as its `data_size`.
  FactTempParam fact_temp_param;
  TempParam temp_param;
  TempInfo temp_info;
  list_node* temp_measure_list;
  MixParam mix_param;
  InsInfo ins_info;
  UserSetParam user_set_param;
  CameraInfo ir_cam_info, vl_cam_info;
};

}  // namespace talov7::kjpeg
#pragma GCC visibility pop
