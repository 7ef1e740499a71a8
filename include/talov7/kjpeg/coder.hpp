#pragma once

// Packs a photo record into the bytes of a JPEG file and reads it back (docs/file_formats.md). The
// functions work on memory only and may run on any thread, several at once on different records. A
// failure is also printed through `kjpeg_error_print`.

#include <cstdint>

#include "talov7/kjpeg/record.hpp"
#include "talov7/platform/print_hook.hpp"

#pragma GCC visibility push(default)
namespace talov7::kjpeg {

/// What the functions return.
enum Result : std::int32_t {
  kSuccess = 0,
  kFailed = -1,      ///< An argument, data or memory is missing.
  kWrongInput = -2,  ///< Not a JPEG, an unsupported version, or a wrong marker, length or count.
};

/// The JPEG file to pack into. The caller fills the first and the last field.
struct Ori_File_Data_t {
  const std::uint8_t* file_data = nullptr;
  /// What stays in front of the record: all up to the first old record, else SOI with the APP0 and APP1
  /// that follow it directly.
  std::uint32_t head_len = 0;
  std::uint32_t replace_len = 0;  ///< The old records in the header, wherever they stand; they are dropped.
  std::uint32_t rest_len = 0;     ///< All else, which follows the record in its order.
  std::uint32_t file_len = 0;
};

/// The coder's own version, "0.3.0".
const char* kjpeg_coder_version();

/// Completes the descriptor and tells the length of the packed file. A segment of the file's header that is
/// cut short or has an impossible length gives -2, since a record could hide behind it.
std::int32_t kjpeg_coder_get_pack_size(const Kjpeg_AllData_t* kjpeg_alldata, Ori_File_Data_t* ori_file_data,
                                       std::uint32_t* pack_size);

/// Writes the packed file into `out`, which has the length that `kjpeg_coder_get_pack_size` gave for this
/// record and descriptor. Writes nothing when a size has no buffer or the count differs from the list.
std::int32_t kjpeg_coder_pack(const Kjpeg_AllData_t* kjpeg_alldata, const Ori_File_Data_t* ori_file_data,
                              std::uint8_t* out);

/// Releases what the record has and allocates the raw buffers, tables and list that the packed file
/// announces. A file that does not hold them leaves the record as it was. Both this and
/// `kjpeg_coder_unpack` take the first record in the file's header, wherever other programs' segments put it.
std::int32_t kjpeg_coder_unpack_init(const std::uint8_t* ori_file_data, std::uint32_t file_len,
                                     Kjpeg_AllData_t* kjpeg_alldata);

/// Reads the file into a record that `kjpeg_coder_unpack_init` has prepared for it. On failure the record
/// keeps what was read until then.
std::int32_t kjpeg_coder_unpack(const std::uint8_t* ori_file_data, std::uint32_t file_len,
                                Kjpeg_AllData_t* kjpeg_alldata);

/// Frees what the record owns, never what it borrows, and sets all its pointers to null. Always succeeds.
std::int32_t kjpeg_coder_unpack_release(Kjpeg_AllData_t* kjpeg_alldata);

/// Succeeds when each raw block that `image_org_type` demands has a buffer and a size.
std::int32_t check_data_integrity(const Kjpeg_AllData_t* kjpeg_alldata);

/// Each reads the one segment at `cur_file_data`, where the file has `rest_len` bytes left, into the
/// record, and tells its whole length. APP5 needs a list with a node for each of its measurements.
std::int32_t app2_data_extract(const std::uint8_t* cur_file_data, std::uint32_t rest_len,
                               std::uint32_t* consumed, Kjpeg_AllData_t* kjpeg_alldata);
std::int32_t app5_data_extract(const std::uint8_t* cur_file_data, std::uint32_t rest_len,
                               std::uint32_t* consumed, Kjpeg_AllData_t* kjpeg_alldata);
std::int32_t app6_data_extract(const std::uint8_t* cur_file_data, std::uint32_t rest_len,
                               std::uint32_t* consumed, Kjpeg_AllData_t* kjpeg_alldata);
std::int32_t app7_data_extract(const std::uint8_t* cur_file_data, std::uint32_t rest_len,
                               std::uint32_t* consumed, Kjpeg_AllData_t* kjpeg_alldata);
std::int32_t app8_data_extract(const std::uint8_t* cur_file_data, std::uint32_t rest_len,
                               std::uint32_t* consumed, Kjpeg_AllData_t* kjpeg_alldata);
std::int32_t app9_data_extract(const std::uint8_t* cur_file_data, std::uint32_t rest_len,
                               Kjpeg_AllData_t* kjpeg_alldata);

/// The coder's print hooks. Once the library is loaded, error lines print and debug lines do not.
extern PrintHook kjpeg_debug_print;
extern PrintHook kjpeg_error_print;

/// Hooks that print up to 199 bytes on the console.
void kjpeg_debug_info(const char* format, ...);
void kjpeg_error_info(const char* format, ...);

/// Hooks that print nothing.
void kjpeg_debug_void(const char* format, ...);
void kjpeg_error_void(const char* format, ...);

/// Fills both hooks: level 0 prints everything, 1 errors only, any other value nothing.
void kjpeg_log_register(std::int32_t level);

}  // namespace talov7::kjpeg
#pragma GCC visibility pop
