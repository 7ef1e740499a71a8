/*
 * Translates handle structs and type codes into calls of the rirudov, vadozaess and ruzuze
 * functions, and hands out the objects that do so. The handle-based methods refuse a null handle,
 * pick a function by the type and pass its result code on unchanged. A type that no case names
 * gives ir::kOk and touches nothing. CommonIRUtil makes the objects on demand under its mutex and
 * returns them as void pointers, so the caller must cast to the class that belongs to the UtilType
 * it asked for.
 */
#include "talov7/ir/ir_util.hpp"

#include <cstring>

#include "platform/immortal.hpp"
#include "talov7/ir/rirudov.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

// The casts follow the signature of the conversion, so the buffers behind the handle must really
// hold those element types. Null buffers and a count below 1 are left to the conversion to refuse.
template <typename In, typename Out>
int convert(int (*conversion)(const In*, std::int32_t, Out*), const IR_Parse_handle_t& handle) {
  return conversion(static_cast<const In*>(handle.source), static_cast<std::int32_t>(handle.pixel_count),
                    static_cast<Out*>(handle.destination));
}

// Has the parameters of the vadozaess transforms, so that `run` below can call it like them. A
// pixel takes 3 bytes in the two colour formats and 2 in any other: 256 x 192 pixels are 147456 or
// 98304 bytes. memmove allows the two buffers to overlap.
int copyFrame(const void* source, ir::Resolution resolution, IR_PROC_src_fmt_t format, void* destination) {
  if (source == nullptr || destination == nullptr) return ir::kInvalid;
  const bool colour = format == IR_PROC_src_fmt_t::kRgb || format == IR_PROC_src_fmt_t::kBgr;
  std::memmove(destination, source, resolution.pixels() * (colour ? 3 : 2));
  return ir::kOk;
}

// A shared_ptr<void> made this way still remembers how to destroy the concrete class.
std::shared_ptr<void> makeUtil(UtilType type) {
  switch (type) {
    case UtilType::kRIRudovUtil:
      return std::make_shared<RIRudovUtil>();
    case UtilType::kVADozaessUtil:
      return std::make_shared<VADozaessUtil>();
    case UtilType::kRUZuzeUtil:
      return std::make_shared<RUZuzeUtil>();
  }
  return nullptr;
}

}  // namespace

const char* RIRudovUtil::version_get() const {
  console::log("%s", rirudov::rirudov_version());
  return rirudov::rirudov_version();
}

int RIRudovUtil::conver_data(const IR_Parse_handle_t* handle, IR_Data_Convert_t type) const {
  if (handle == nullptr) return ir::kInvalid;
  switch (type) {
    case IR_Data_Convert_t::kY16ToY14:
      return convert(rirudov::y16_to_y14, *handle);
    case IR_Data_Convert_t::kY14ToY8:
      return convert(rirudov::y14_to_y8, *handle);
    case IR_Data_Convert_t::kY14ToRgb:
      return convert(rirudov::y14_to_rgb, *handle);
    case IR_Data_Convert_t::kY14ToYuv444:
      return convert(rirudov::y14_to_yuv444, *handle);
    case IR_Data_Convert_t::kYuv444ToYuv422:
      return convert(rirudov::yuv444_to_yuv422, *handle);
    case IR_Data_Convert_t::kYuv422ToRgb:
      return convert(rirudov::yuv422_to_rgb, *handle);
    case IR_Data_Convert_t::kYuv444ToRgb:
      return convert(rirudov::yuv444_to_rgb, *handle);
    case IR_Data_Convert_t::kRgbToBgr:
      return convert(rirudov::rgb_to_bgr, *handle);
    // The cut reads its own fields of the handle; `source`, `destination` and `pixel_count` play
    // no part in it.
    case IR_Data_Convert_t::kRawDataCut:
      return rirudov::raw_data_cut(static_cast<const std::uint8_t*>(handle->cut_source), handle->first_length,
                                   handle->second_length,
                                   static_cast<std::uint8_t*>(handle->first_destination),
                                   static_cast<std::uint8_t*>(handle->second_destination));
  }
  return ir::kOk;
}

int VADozaessUtil::transformData_data(const IR_Process_handle_t* handle, IR_PROCESS_TRANSFORM_TYPE type,
                                      IR_PROC_src_fmt_t format) const {
  if (handle == nullptr) return ir::kInvalid;
  const auto run = [&](auto transform) {
    return transform(handle->source, {handle->width, handle->height}, format, handle->destination);
  };
  switch (type) {
    case IR_PROCESS_TRANSFORM_TYPE::kCopy:
      return run(copyFrame);
    case IR_PROCESS_TRANSFORM_TYPE::kRotateLeft90:
      return run(vadozaess::rotate_left_90);
    case IR_PROCESS_TRANSFORM_TYPE::kRotateRight90:
      return run(vadozaess::rotate_right_90);
    case IR_PROCESS_TRANSFORM_TYPE::kRotate180:
      return run(vadozaess::rotate_180);
    case IR_PROCESS_TRANSFORM_TYPE::kMirror:
      return run(vadozaess::mirror);
    case IR_PROCESS_TRANSFORM_TYPE::kFlip:
      return run(vadozaess::flip);
  }
  return ir::kOk;
}

int RUZuzeUtil::get_temp(const IR_Temp_Param* param, IR_Get_Temp_Type type, IR_TempInfo_t* info) const {
  if (param == nullptr) return ir::kInvalid;
  const ir::Resolution resolution{param->width, param->height};
  switch (type) {
    case IR_Get_Temp_Type::kPoint:
      // `info` may be null, and then no member address may be formed from it. The line and
      // rectangle calls hand `info` on as it is.
      return ruzuze::get_point_temp(param->frame, resolution, param->start, info ? &info->point : nullptr);
    case IR_Get_Temp_Type::kLine:
      return ruzuze::get_line_temp(param->frame, resolution, param->start, param->end, info);
    case IR_Get_Temp_Type::kRect:
      return ruzuze::get_rect_temp(param->frame, resolution, param->start,
                                   {param->rect_width, param->rect_height}, info);
  }
  return ir::kOk;
}

int RUZuzeUtil::ir_temp_correct(float dist, float ems, float hum, float ta, float tu,
                                const std::uint16_t* correct_table, std::uint32_t table_len, float org_temp,
                                float* new_temp) {
  // The initialisers go by position and are all floats, so a change in the order of the struct's
  // fields would compile and silently mix up the values.
  const env_correct_param scene{dist, ems, hum, ta, tu};
  return ruzuze::enhance_distance_temp_correct(&scene, correct_table, table_len, org_temp, new_temp);
}

CommonIRUtil::CommonIRUtil() {
  console::log("CommonIRUtil() excute");
}

CommonIRUtil::~CommonIRUtil() {
  console::log("~CommonIRUtil() excute");
}

std::shared_ptr<CommonIRUtil> CommonIRUtil::get_instance() {
  static Immortal<std::shared_ptr<CommonIRUtil>> m_instance_ptr(std::make_shared<CommonIRUtil>());
  return *m_instance_ptr;
}

// Returns the same object for a type until delete_all_instances is called. `owned_` holds the
// object and `current_` only points to it. An unknown type gives null and leaves both as they
// were.
void* CommonIRUtil::instanceByType(UtilType type) {
  std::lock_guard lock(m_mutex);
  if (const auto found = current_.find(type); found != current_.end()) return found->second;
  std::shared_ptr<void> util = makeUtil(type);
  if (!util) return nullptr;
  // The right side is evaluated first, so if storing the object throws, `current_` gets no entry
  // for it.
  return current_[type] = owned_.emplace_back(std::move(util)).get();
}

// Only forgets which objects are current. They stay in `owned_`, so pointers handed out earlier
// remain valid, while the next request for a type makes a new object.
void CommonIRUtil::delete_all_instances() {
  std::lock_guard lock(m_mutex);
  current_.clear();
}

}  // namespace talov7
