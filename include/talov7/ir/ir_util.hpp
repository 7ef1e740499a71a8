#pragma once

// The IR libraries as the SDK's classes use them: one record and a selector for each call. The wrappers
// hold no state and may be used from any thread. They give the library function's code, -1 for a missing
// record, and 0 for a selector that they do not know.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "talov7/ir/temp_correct.hpp"
#include "talov7/ir/vadozaess.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

using ruzuze::env_correct_param;
using vadozaess::IR_PROC_src_fmt_t;

/// The arguments of a conversion.
struct IR_Parse_handle_t {
  const void* source = nullptr;
  void* destination = nullptr;
  std::uint32_t pixel_count = 0;

  // Only for `kRawDataCut`; lengths in bytes.
  const void* cut_source = nullptr;
  std::int32_t first_length = 0;
  std::uint32_t second_length = 0;
  void* first_destination = nullptr;
  void* second_destination = nullptr;
};

/// The conversions of rirudov.hpp.
enum class IR_Data_Convert_t : std::int32_t {
  kY16ToY14 = 0,
  kY14ToY8 = 1,
  kY14ToRgb = 2,
  kY14ToYuv444 = 3,
  kYuv444ToYuv422 = 4,
  kYuv422ToRgb = 5,
  kYuv444ToRgb = 6,
  kRgbToBgr = 7,
  kRawDataCut = 9,
};

/// Pixel-format conversions.
class RIRudovUtil {
 public:
  /// The library's version, which is also printed.
  const char* version_get() const;

  /// Runs the selected conversion.
  int conver_data(const IR_Parse_handle_t* handle, IR_Data_Convert_t type) const;
};

/// The arguments of a transform; the size is the source's.
struct IR_Process_handle_t {
  const void* source = nullptr;
  void* destination = nullptr;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

/// The transforms of vadozaess.hpp, and a plain copy.
enum class IR_PROCESS_TRANSFORM_TYPE : std::int32_t {
  kCopy = -1,
  kRotateLeft90 = 0,
  kRotateRight90 = 1,
  kRotate180 = 2,
  kMirror = 3,
  kFlip = 4,
};

/// Turns and mirroring.
class VADozaessUtil {
 public:
  /// Runs the selected transform. The copy takes every format but RGB and BGR as two bytes a pixel.
  int transformData_data(const IR_Process_handle_t* handle, IR_PROCESS_TRANSFORM_TYPE type,
                         IR_PROC_src_fmt_t format) const;
};

/// The arguments of a temperature query.
struct IR_Temp_Param {
  const std::uint16_t* frame = nullptr;  ///< In 1/16 K.
  ir::PixelPoint start;                  ///< The point, the line's start or the rectangle's corner.
  ir::PixelPoint end;                    ///< The line's end.
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t rect_width = 0;
  std::uint16_t rect_height = 0;
};

/// The statistics of ruzuze.hpp.
enum class IR_Get_Temp_Type : std::int32_t { kPoint = 0, kLine = 1, kRect = 2 };

/// The result of a temperature query: the statistics of a line or rectangle, or the value of a point.
struct IR_TempInfo_t : ruzuze::TempStatistics {
  std::uint16_t point = 0;  ///< In 1/16 K.
};

/// Temperature queries and correction.
class RUZuzeUtil {
 public:
  /// Runs the selected query. A failure leaves `info` as it was.
  int get_temp(const IR_Temp_Param* param, IR_Get_Temp_Type type, IR_TempInfo_t* info) const;

  /// `ruzuze::enhance_distance_temp_correct` with the scene given value by value.
  static int ir_temp_correct(float dist, float ems, float hum, float ta, float tu,
                             const std::uint16_t* correct_table, std::uint32_t table_len, float org_temp,
                             float* new_temp);
};

/// The wrapper classes by number.
enum class UtilType : std::int32_t { kRIRudovUtil = 0, kVADozaessUtil = 1, kRUZuzeUtil = 2 };

/// Hands out one object of each wrapper class. Any thread.
class CommonIRUtil {
 public:
  /// Both announce themselves on the console.
  CommonIRUtil();
  ~CommonIRUtil();

  /// The process-wide registry, which is made on first use and never destroyed.
  static std::shared_ptr<CommonIRUtil> get_instance();

  /// The object of the class that `type` names, valid as long as the registry; null for an unknown type.
  void* instanceByType(UtilType type);

  /// Makes later requests get new objects. Those handed out stay valid.
  void delete_all_instances();

 private:
  std::mutex m_mutex;
  std::map<UtilType, void*> current_;
  std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace talov7
#pragma GCC visibility pop
