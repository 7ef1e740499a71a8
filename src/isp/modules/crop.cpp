/*
 * Cuts a rectangular window out of a frame and writes it packed to the output, for 14-bit, 4:2:2
 * and three-byte pixels. The window, the format and the source size come from the parameter block;
 * `cropFrame` checks the window against the source size, then picks the copy by format. All
 * formats end in `copyWindow`, which works in bytes and relies on the window having been checked.
 */
#include "talov7/isp/modules/crop.hpp"

#include <cstring>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"

namespace talov7::isp {

constinit isp_module_handle_t crop_handle;
constinit crop_priv_handle_t crop_priv_handle;
// Null until the first set-up allocates it, which is how `init_crop_handle` tells whether it still
// has to.
std::uint16_t* crop_output_data;

namespace {

using Params = crop_priv_handle_t;

constexpr Module kCrop = {
    .algorithm = Algorithm::crop,
    .name = "crop",
    .processWithoutCommon = {"data is NULL", kOk},
};

// The fields are stored one at a time and without a check, since a window half changed may not fit
// for a moment. Whether it fits is decided when a frame is cropped.
constexpr Param kParams[] = {
    {CROP_START_ROW, field<&Params::start_row>},
    {CROP_START_COL, field<&Params::start_col>},
    {CROP_ROW_SIZE, field<&Params::crop_row_size>},
    {CROP_COL_SIZE, field<&Params::crop_col_size>},
    {CROP_SRC_FORMAT, fieldAs<std::uint8_t, &Params::src_format>},
};

// The window may touch the far edges: start row 100 with 412 rows fits a source of 512 rows, and
// 413 does not. A window of size zero fits too and copies nothing.
int judge_parament_legality(const Params& params, FrameSize source) {
  const bool fits = params.start_row + params.crop_row_size <= source.rows &&
                    params.start_col + params.crop_col_size <= source.columns;
  return fits ? kOk : fail("crop frame size is wrong");
}

/// Rows only ever move toward the start, so the source may be the destination.
void copyWindow(const Params& params, FrameSize sourceSize, std::size_t pixelSize, const std::uint8_t* source,
                std::uint8_t* destination) {
  const std::size_t stride = sourceSize.columns * pixelSize;
  const std::size_t rowBytes = params.crop_col_size * pixelSize;
  // For 14-bit samples, 640 columns and a window of 320 columns from row 10, column 20, the stride
  // is 1280 bytes, a window row 640 and the corner 12840. Row 1 then moves from byte 14120 to byte
  // 640.
  const std::size_t corner = params.start_row * stride + params.start_col * pixelSize;
  // The rows must go from the top when both buffers are the same. A written row ends no later than
  // the next source row begins, so rows still to be copied stay intact. `memmove` is needed
  // because a row may overlap its own source.
  for (std::size_t row = 0; row < params.crop_row_size; ++row) {
    std::memmove(destination + row * rowBytes, source + corner + row * stride, rowBytes);
  }
}

/// Goes by way of 4:4:4, because a window may start in the middle of a pair.
int crop_yuv422_data(const Params& params, const std::uint8_t* source, std::uint8_t* destination) {
  // Holds the whole source frame at three bytes a pixel, not just the window, because the
  // conversion comes before the cut.
  const Buffer<std::uint8_t> frame(params.source.count() * kThreeBytes);
  if (!frame) return fail("there is no more space!");
  if (rozid_yuv422_to_yuv444(source, params.source.count(), frame.data()) != kOk) {
    return fail("rozid_yuv422_to_yuv444 fail");
  }
  // Moves the window to the front of the same buffer, so that its pixels lie in one run, as the
  // conversion back takes them by count alone.
  copyWindow(params, params.source, kThreeBytes, frame.data(), frame.data());
  const FrameSize window = {params.crop_row_size, params.crop_col_size};
  if (rozid_yuv444_to_yuv422(frame.data(), window.count(), destination) != kOk) {
    return fail("rozid_yuv444_to_yuv422 fail");
  }
  return kOk;
}

// The three-byte formats share one copy, since only the pixel size matters and not what the bytes
// mean. A format outside the cases falls out of the switch and fails without touching the
// destination.
int crop_according_src_format(const Params& params, const std::uint8_t* source, std::uint8_t* destination) {
  switch (params.src_format) {
    case SRC_FMT_Y14:
      copyWindow(params, params.source, sizeof(Y14), source, destination);
      return kOk;
    case SRC_FMT_YUV422:
      return crop_yuv422_data(params, source, destination) == kOk ? kOk : fail("crop yuv422 data fail");
    case SRC_FMT_YUV444:
    case SRC_FMT_RGB888:
    case SRC_FMT_BGR888:
      return crop_rgb_bgr_yuv444_data(&params, &params.source, source, destination) == kOk
                 ? kOk
                 : fail("crop rgb bgr yuv444 data fail");
  }
  return fail("src format is invalid");
}

// A window that does not fit is logged and the output is left as it was. The source size is the
// block's `source` field, which neither `kParams` nor the configuration names.
void cropFrame(Job job) {
  const Params& params = job.params<Params>();
  if (judge_parament_legality(params, params.source) != kOk) return;
  kCrop.debug({"crop src_fmt = %d", job.step()}, params.src_format);
  kCrop.debug({"crop_start_height = %d", job.step()}, params.start_row);
  kCrop.debug({"crop_start_width = %d", job.step()}, params.start_col);
  kCrop.debug({"crop_height_size = %d", job.step()}, params.crop_row_size);
  kCrop.debug({"crop_width_size = %d", job.step()}, params.crop_col_size);
  const isp_module_handle_t& handle = job.handle();
  // The buffers are passed as bytes because a pixel takes two or three of them, depending on the
  // format.
  if (crop_according_src_format(params, asBytes(handle.input_data), asBytes(handle.output_data)) != kOk) {
    fail({"crop according src format failed", job.step()});
  }
}

}  // namespace

int crop_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
              std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kCrop.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int crop_destroy(isp_module_handle_t* handle) {
  return kCrop.destroy(handle);
}

int crop_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kCrop.setParam(handle, {kParams}, id, value);
}

int crop_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kCrop.getParam(handle, {kParams}, id, value);
}

int crop_process(isp_module_handle_t* handle, int /*unused*/) {
  return kCrop.process(handle, cropFrame);
}

int crop_rgb_bgr_yuv444_data(const crop_priv_handle_t* params, const FrameSize* source_size,
                             const std::uint8_t* source, std::uint8_t* destination) {
  if (params == nullptr || source_size == nullptr || source == nullptr || destination == nullptr) {
    return fail("data is NULL");
  }
  // Repeats the check of `cropFrame`, because this function can also be called directly with
  // another source size.
  if (judge_parament_legality(*params, *source_size) != kOk) return kFailed;
  copyWindow(*params, *source_size, kThreeBytes, source, destination);
  return kOk;
}

int init_crop_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("crop");
  if (input == nullptr) return SetUp::refuse("data is NULL");
  // A repeated set-up keeps the buffer it finds. `destroy_crop_handle` does not free it, so it
  // also outlasts a release.
  if (crop_output_data == nullptr && !allocate(crop_output_data, kCropOutputSamples)) {
    return SetUp::refuse("there is no more space", kNoMemory);
  }
  const Config config = Config::load("fail to read paarm from isp.json!");
  // Without a configuration the handle is not initialised, but the buffer allocated above stays
  // for the next attempt.
  if (!config) return kFailed;

  Params& params = crop_priv_handle;
  config.section("crop", "crop_v1")
      .read({
          {"src_format", params.src_format, kSourceFormats},
          {"start_row", params.start_row},
          {"start_col", params.start_col},
          {"crop_row_size", params.crop_row_size},
          {"crop_col_size", params.crop_col_size},
      });
  crop_init(&crop_handle, 0, &params, &common_handle, input, output, nullptr, nullptr);
  return kOk;
}

int destroy_crop_handle() {
  return crop_destroy(&crop_handle);
}

}  // namespace talov7::isp
