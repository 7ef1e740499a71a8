/*
 * Scales one frame from the handle's input buffer to its output buffer, with separate factors for
 * width and height. `zoom_process` hands `zoomFrame` to the module; it checks the sizes against
 * the buffers and then branches on the source format. Y14 goes straight to `magnify`, formats of
 * three bytes a pixel first get a ring of zeros, and YUV422 is unpacked to YUV444, scaled as such
 * and packed again. Factors and format live in a `zoom_priv_handle_t`, which `init_zoom_handle`
 * fills from the configuration and `zoom_set_param` changes.
 */
#include "talov7/isp/modules/zoom.hpp"

#include <algorithm>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "isp/kernels/bilinear.hpp"

namespace talov7::isp {

// Both are constant-initialised, so they exist before any dynamic initialiser runs.
// `init_zoom_handle` ties them together by passing the second to `zoom_init` as the parameter
// block of the first.
constinit isp_module_handle_t zoom_handle;
constinit zoom_priv_handle_t zoom_priv_handle;

namespace {

using Params = zoom_priv_handle_t;

constexpr Module kZoom = {.algorithm = Algorithm::zoom, .name = "zoom"};

// Setting and getting share this one table, so an id added here becomes known to both
// `zoom_set_param` and `zoom_get_param`.
constexpr Param kParams[] = {
    {ZOOM_X_MAGNIFICATION_POWER, field<&Params::x_magnification_power>},
    {ZOOM_Y_MAGNIFICATION_POWER, field<&Params::y_magnification_power>},
    {ZOOM_SRC_FORMAT, fieldAs<std::uint8_t, &Params::src_format>},
};

/// The most destination pixels for one source pixel.
constexpr std::size_t kLargestGrowth = 256;

/// The rows, and the columns, that the border of zeros adds.
constexpr int kBorder = 2;
// 65533, the longest side that still fits 16 bits once the border is added: 65533 + 2 = 65535,
// while 65534 + 2 would wrap to 0.
constexpr int kLongestSide = UINT16_MAX - kBorder;

FrameSize sourceSize(const Params& params) {
  return {params.org_frame_height, params.org_frame_width};
}

FrameSize zoomedSize(const Params& params) {
  return {zoomedLength(params.org_frame_height, params.y_magnification_power),
          zoomedLength(params.org_frame_width, params.x_magnification_power)};
}

// A frame of 512 rows and 640 columns becomes 514 by 642. The casts hold only for sides up to
// `kLongestSide`; `fill_rgb_bgr_yuv444_data_boundary` refuses longer ones before it writes.
FrameSize borderedSize(FrameSize size) {
  return {static_cast<std::uint16_t>(size.rows + kBorder),
          static_cast<std::uint16_t>(size.columns + kBorder)};
}

// Decides from the parameters alone whether a frame may be processed, so it must run before either
// buffer is touched. Growth is capped by area, not by side: 16 times in both directions is exactly
// the 256 allowed, and so is 64 by 4.
bool isUsable(const Params& params, const isp_module_handle_t& handle) {
  // Keeps each zoomed side within 16 bits: 640 columns at a power of 2 give 1280, but at 200 they
  // would give 128000 and are refused. A NaN fails both comparisons. Zero passes here.
  const auto isPower = [](double power, int length) { return power >= 0 && power * length <= UINT16_MAX; };
  const std::size_t before = sourceSize(params).count();
  const std::size_t after = zoomedSize(params).count();
  const std::size_t bytes = pixelBytes(params.src_format);
  return isPower(params.x_magnification_power, params.org_frame_width) &&
         isPower(params.y_magnification_power, params.org_frame_height) && after <= before * kLargestGrowth &&
         !overruns(handle.input_data, before * bytes) && !overruns(handle.output_data, after * bytes);
}

int zoom_y14_data(const Params& params, const Y14* source, Y14* destination) {
  const FrameSize size = sourceSize(params);
  kZoom.debug("filled_array_height = %d", size.rows + kBorder);
  kZoom.debug("filled_array_width = %d", size.columns + kBorder);
  Buffer<Y14> copy;
  // `magnify` reads the source while it writes the destination, so a frame zoomed in place needs a
  // copy to read from. Only equal pointers lead to a copy; buffers that overlap in another way
  // must not be passed.
  if (source == destination) {
    copy = Buffer<Y14>(size.count());
    if (!copy) return fail("there is no more space!");
    copySamples(source, copy.data(), size.count());
    source = copy.data();
  }
  magnify({size, zoomedSize(params), params.x_magnification_power, params.y_magnification_power, false},
          source, destination);
  return kOk;
}

/// `fillFailure` is the line for a border that cannot be made.
int zoomThreeBytes(const Params& params, const std::uint8_t* source, std::uint8_t* destination,
                   Message fillFailure) {
  // Every failure below is reported under the place that came with `fillFailure`, which is the
  // caller's, so the log tells which format's path failed.
  const Where where = fillFailure.where;
  const FrameSize size = sourceSize(params);
  const FrameSize zoomed = zoomedSize(params);
  FrameSize filledSize = borderedSize(size);
  // The source is copied in here before the destination is written, so source and destination may
  // be the same buffer; `zoom_yuv422_data` relies on that. A frame of 3 rows and 4 columns takes 5
  // * 6 * 3 = 90 bytes.
  const Buffer<std::uint8_t> filled(filledSize.count() * kThreeBytes);
  if (!filled) return fail({"there is no more space!", where});
  if (fill_rgb_bgr_yuv444_data_boundary(filled.data(), &size, source, &filledSize) != kOk)
    return fail(fillFailure);
  if (map_rgb_bgr_yuv444_data_filled_array_to_dst_rgb_bgr_yuv444_data(filled.data(), &zoomed, destination,
                                                                      &params, &filledSize) != kOk) {
    return fail({"map_rgb_bgr_yuv444_data_filled_array_to_dst_rgb_bgr_yuv444_data failed", where});
  }
  return kOk;
}

int zoom_rgb_bgr_yuv444_data(const Params& params, const std::uint8_t* source, std::uint8_t* destination) {
  return zoomThreeBytes(params, source, destination, "fill rgb data boundary failed");
}

int zoom_yuv422_data(const Params& params, const std::uint8_t* source, std::uint8_t* destination) {
  const std::size_t before = sourceSize(params).count();
  const std::size_t after = zoomedSize(params).count();
  // The one buffer holds the unpacked source first and the zoomed frame afterwards, so it needs
  // room for the larger of the two. Going from 100 pixels to 400 takes 1200 bytes, and so does
  // going from 400 to 100.
  const Buffer<std::uint8_t> frame(std::max(before, after) * kThreeBytes);
  if (!frame) return fail("there is no more space!");
  if (rozid_yuv422_to_yuv444(source, before, frame.data()) != kOk) return fail("rozid_yuv422_to_yuv444 fail");
  if (zoomThreeBytes(params, frame.data(), frame.data(), "fill_rgb_bgr_yuv444_data_boundary failed") != kOk) {
    return kFailed;
  }
  if (rozid_yuv444_to_yuv422(frame.data(), after, destination) != kOk)
    return fail("rozid_yuv444_to_yuv422 fail");
  return kOk;
}

// A failing path logs its own cause first and the format's line after it. YUV444, RGB888 and
// BGR888 share a path because scaling treats their three bytes alike, whatever channel each one
// is. A format without a case falls out of the switch and is refused.
int zoom_according_src_format(const Params& params, Y14* source, Y14* destination) {
  switch (params.src_format) {
    case SRC_FMT_Y14:
      return zoom_y14_data(params, source, destination) == kOk ? kOk : fail("zoom y14 data fail");
    case SRC_FMT_YUV422:
      return zoom_yuv422_data(params, asBytes(source), asBytes(destination)) == kOk
                 ? kOk
                 : fail("zoom yuv422 data fail");
    case SRC_FMT_YUV444:
    case SRC_FMT_RGB888:
    case SRC_FMT_BGR888:
      return zoom_rgb_bgr_yuv444_data(params, asBytes(source), asBytes(destination)) == kOk
                 ? kOk
                 : fail("zoom rgb bgr yuv444 data fail");
  }
  return fail("src format is invalid");
}

int zoomFrame(Job job) {
  const Params& params = job.params<Params>();
  const isp_module_handle_t& handle = job.handle();
  if (!isUsable(params, handle)) return fail({"zoom frame size is wrong", job.step()});

  const FrameSize zoomed = zoomedSize(params);
  // The probes and sizes are gathered only when the module logs, so a quiet run does not pay for
  // them.
  if (kZoom.logs()) {
    printDebug({"zoom_input_data[100] = %d", job.step()},
               probe(std::span(handle.input_data, sourceSize(params).count())));
    printDebug({"org_frame_height = %d", job.step()}, params.org_frame_height);
    printDebug({"org_frame_width = %d", job.step()}, params.org_frame_width);
    printDebug({"dst_frame_height_size = %d", job.step()}, zoomed.rows);
    printDebug({"dst_frame_width_size = %d", job.step()}, zoomed.columns);
    printDebug({"src_format = %d", job.step()}, params.src_format);
  }
  if (zoom_according_src_format(params, handle.input_data, handle.output_data) != kOk) {
    fail({"zoom according src format failed", job.step()});
  } else {
    kZoom.debug({"zoom_output_data[100] = %d", job.step()},
                probe(std::span(handle.output_data, zoomed.count())));
  }
  return kOk;
}

}  // namespace

int zoom_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
              std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kZoom.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int zoom_destroy(isp_module_handle_t* handle) {
  return kZoom.destroy(handle);
}

int zoom_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kZoom.setParam(handle, {kParams}, id, value);
}

int zoom_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kZoom.getParam(handle, {kParams}, id, value);
}

int zoom_process(isp_module_handle_t* handle, int /*unused*/) {
  return kZoom.process(handle, zoomFrame);
}

// Lays the source into a frame that is one pixel larger on each side, and reports that size
// through `filled_size`. `filled` must have room for the bordered frame; the caller allocates it.
int fill_rgb_bgr_yuv444_data_boundary(std::uint8_t* filled, const FrameSize* source_size,
                                      const std::uint8_t* source, FrameSize* filled_size) {
  if (filled == nullptr || source_size == nullptr || source == nullptr || filled_size == nullptr) {
    return fail("data is NULL");
  }
  const FrameSize size = *source_size;
  // This has to come before `borderedSize`, whose casts would wrap for a longer side and give a
  // stride too small for the rows copied below.
  if (size.rows > kLongestSide || size.columns > kLongestSide) return fail("zoom frame size is wrong");
  *filled_size = borderedSize(size);
  const std::size_t rowBytes = size.columns * kThreeBytes;
  const std::size_t stride = filled_size->columns * kThreeBytes;
  // Everything is cleared first and the rows are then copied over the middle, which leaves zeros
  // just in the ring.
  std::fill_n(filled, filled_size->rows * stride, 0);
  for (std::size_t row = 0; row < size.rows; ++row) {
    // Skips the top border row and the left border pixel. For one row of two pixels, `rowBytes` is
    // 6 and `stride` is 12, so the row lands in bytes 15 to 20 of 36.
    std::copy_n(source + row * rowBytes, rowBytes, filled + (row + 1) * stride + kThreeBytes);
  }
  return kOk;
}

int map_rgb_bgr_yuv444_data_filled_array_to_dst_rgb_bgr_yuv444_data(const std::uint8_t* filled,
                                                                    const FrameSize* destination_size,
                                                                    std::uint8_t* destination,
                                                                    const zoom_priv_handle_t* params,
                                                                    const FrameSize* filled_size) {
  if (filled == nullptr || destination_size == nullptr || destination == nullptr || params == nullptr ||
      filled_size == nullptr) {
    return fail("data is NULL");
  }
  // An empty destination counts as success, and it is tested before the powers, so a power of zero
  // that leaves no pixels is not an error.
  if (destination_size->count() == 0) return kOk;
  const StateLock lock;
  const double x = params->x_magnification_power;
  const double y = params->y_magnification_power;
  // Written as a negated test so that NaN is refused together with zero and negative powers.
  if (!(x > 0 && y > 0)) return fail("zoom frame size is wrong");
  // The last value is true because this source carries the ring of zeros; the Y14 path passes
  // false for its bare frame.
  magnify({*filled_size, *destination_size, x, y, true}, filled, destination);
  return kOk;
}

// Nothing global is touched until the buffers and the configuration have proved usable. The
// section is read after `zoom_init`, so the configured values are the last ones written to the
// parameters.
int init_zoom_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("zoom");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  const Config config = Config::load();
  if (!config) return kFailed;

  Params& params = zoom_priv_handle;
  zoom_init(&zoom_handle, 0, &params, &common_handle, input, output, nullptr, nullptr);
  config.section("zoom", "zoom_v1")
      .read({
          {"src_format", params.src_format, kSourceFormats},
          {"x_magnification_power", params.x_magnification_power},
          {"y_magnification_power", params.y_magnification_power},
      });
  return kOk;
}

int destroy_zoom_handle() {
  return zoom_destroy(&zoom_handle);
}

}  // namespace talov7::isp
