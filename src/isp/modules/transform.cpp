/*
 * Turns, mirrors and flips frames according to a state that builds up from single requests.
 * Setting a transform type only changes the stored quarter turns and the mirror and flip bits;
 * processing a frame then applies them in a fixed order: turn, mirror, flip. Y14 and three-byte
 * formats go straight through applyState, while YUV 4:2:2 is widened to 4:4:4 and packed again
 * afterwards. The frame size travels along by reference, because an odd number of quarter turns
 * swaps width and height. One handle and one parameter block, set up from the configuration, serve
 * init_transform_handle and destroy_transform_handle.
 */
#include "talov7/isp/modules/transform.hpp"

#include <cstring>
#include <utility>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "talov7/ir/vadozaess.hpp"

namespace talov7::isp {

// Both are initialised at compile time, so they can be used regardless of the order in which other
// static objects are constructed.
constinit isp_module_handle_t transform_handle;
constinit transform_priv_handle_t transform_priv_handle;

namespace {

using Params = transform_priv_handle_t;

constexpr Module kTransform = {.algorithm = Algorithm::transform, .name = "transform"};

/// Setting reports a missing argument in other words than getting.
constexpr Module kTransformSetter = {
    .algorithm = Algorithm::transform,
    .name = "transform",
    .paramWithoutHandle = "data is NULL",
};

constexpr Choice kTransformTypes[] = {
    {"ROTATE_RIGHT", ROTATE_RIGHT},
    {"ROTATE_LEFT", ROTATE_LEFT},
    {"ROTATE_180_DEGREE", ROTATE_180_DEGREE},
    {"MIRROR", MIRROR},
    {"FLIP", FLIP},
    {"TRANSFORM_IDLE", TRANSFORM_IDLE},
};

/// One pass over a frame, into another buffer.
using Pass = decltype(&vadozaess::mirror);

/// By clockwise quarter turns.
constexpr Pass kTurns[] = {nullptr, vadozaess::rotate_right_90, vadozaess::rotate_180,
                           vadozaess::rotate_left_90};
// Also the modulus for the stored turns, so a valid state is always an index into kTurns.
constexpr int kFullTurn = std::size(kTurns);

// Adds a request to the state instead of replacing it: a right turn followed by a left one gives
// (1 + 3) % 4 = 0, and a second MIRROR undoes the first. TRANSFORM_IDLE clears all of it. An
// unknown type returns before anything is changed.
int setTransformType(Job job, const void* value) {
  Params& params = job.params<Params>();
  const auto turn = [&params](int quarters) {
    params.total_rotate_status = (params.total_rotate_status + quarters) % kFullTurn;
  };
  // Keeps the lowest bit only, so the status becomes 0 or 1 whatever it was.
  const auto toggle = [](std::uint8_t& status) { status = ~status & 1; };
  const auto type = static_cast<transform_type_t>(loadValue<std::uint8_t>(value));
  switch (type) {
    case ROTATE_RIGHT:
      turn(1);
      break;
    case ROTATE_LEFT:
      // A left turn is three right turns; adding 3 avoids a negative operand for the remainder.
      turn(kFullTurn - 1);
      break;
    case ROTATE_180_DEGREE:
      turn(kFullTurn / 2);
      break;
    case MIRROR:
      toggle(params.total_mirror_status);
      break;
    case FLIP:
      toggle(params.total_flip_status);
      break;
    case TRANSFORM_IDLE:
      params.total_rotate_status = params.total_mirror_status = params.total_flip_status = 0;
      break;
    default:
      return fail({"transform type is wrong", job.step()});
  }
  params.current_transform_type = type;
  return kOk;
}

// Reading TRANSFORM_TYPE gives the last accepted request, not the accumulated state.
constexpr Param kParams[] = {
    {TRANSFORM_SRC_FORMAT, fieldAs<std::uint8_t, &Params::src_format>},
    {TRANSFORM_TYPE, {setTransformType, fieldAs<std::uint8_t, &Params::current_transform_type>.get}},
};

bool isUntouched(const Params& params) {
  return params.total_rotate_status == 0 && params.total_mirror_status == 0 && params.total_flip_status == 0;
}

// memmove, because source and destination may be the same buffer or overlap.
int copyFrame(const void* source, void* destination, std::size_t bytes) {
  std::memmove(destination, source, bytes);
  return kOk;
}

/// The passes take turns on two work frames, so the source may be the destination.
int applyState(const Params& params, src_format_t format, const void* source, void* destination,
               ImageSize& size, Where where = Where()) {
  // Taken before `size` can be swapped, and valid for every pass, since a turn keeps the number of
  // pixels.
  const std::size_t bytes = size.count() * pixelBytes(format);
  if (isUntouched(params)) return copyFrame(source, destination, bytes);
  const Buffer<std::uint8_t> work(2 * bytes);
  if (!work) {
    fail({"there is no more space", where});
    return kNoMemory;
  }
  // The passes move whole pixels, so the three-byte formats share one layout whatever their
  // channels mean.
  const auto layout =
      format == SRC_FMT_Y14 ? vadozaess::IR_PROC_src_fmt_t::kY14 : vadozaess::IR_PROC_src_fmt_t::kRgb;
  const auto apply = [&](Pass pass) {
    if (pass == nullptr || bytes == 0) return;
    // The first pass reads the caller's frame and writes the first half of the buffer, the second
    // writes the second half, the third the first half again. No pass reads what it writes, and
    // `source` ends up at the newest result.
    std::uint8_t* const target = source == work.data() ? work.data() + bytes : work.data();
    pass(source, {size.width, size.height}, layout, target);
    source = target;
  };

  kTransform.debug({"total_rotate_status = %d", where}, params.total_rotate_status);
  // Guards the index into kTurns. setTransformType keeps the value in range, but
  // init_transform_handle takes it from the configuration as it stands.
  if (params.total_rotate_status >= kFullTurn) {
    fail({"total rotate status is wrong", "transform_according_rotate_total_status"});
    return fail({"transform_according_rotate_total_status fail", where});
  }
  apply(kTurns[params.total_rotate_status]);
  // After the turn, which needs the old size, and before mirror and flip, which need the new one:
  // 640 by 512 becomes 512 by 640.
  if (params.total_rotate_status % 2 != 0) std::swap(size.width, size.height);
  kTransform.debug({"total_mirror_status = %d", where}, params.total_mirror_status);
  if (params.total_mirror_status == 1) apply(vadozaess::mirror);
  kTransform.debug({"total_flip_status = %d", where}, params.total_flip_status);
  if (params.total_flip_status == 1) apply(vadozaess::flip);
  return copyFrame(source, destination, bytes);
}

int transform_y14_data(const Params& params, const Y14* source, Y14* destination, ImageSize& size) {
  return applyState(params, SRC_FMT_Y14, source, destination, size);
}

/// Goes by way of 4:4:4, because a turn tears the pairs apart.
int transform_yuv422_data(const Params& params, const std::uint8_t* source, std::uint8_t* destination,
                          ImageSize& size) {
  // Stays right for the conversion back, though `size` may be swapped in between.
  const std::size_t count = size.count();
  if (isUntouched(params)) return copyFrame(source, destination, count * pixelBytes(SRC_FMT_YUV422));
  const Buffer<std::uint8_t> frame(count * kThreeBytes);
  if (!frame) return fail("there is no more space");
  if (rozid_yuv422_to_yuv444(source, count, frame.data()) != kOk) return fail("rozid_yuv422_to_yuv444 fail");
  // Source and destination are the same frame here, which applyState allows because it works in
  // buffers of its own.
  if (transform_rgb_bgr_yuv444_data(frame.data(), frame.data(), &size, &params) != kOk) {
    return fail("transform_rgb_bgr_yuv444_data fail");
  }
  if (rozid_yuv444_to_yuv422(frame.data(), count, destination) != kOk)
    return fail("rozid_yuv444_to_yuv422 fail");
  return kOk;
}

// The buffers are typed as Y14 but are handled as bytes for all other formats. A stored format
// outside the listed ones reaches the last line and is refused.
int transform_according_src_format(const Params& params, Y14* source, Y14* destination, ImageSize& size) {
  switch (params.src_format) {
    case SRC_FMT_Y14:
      return transform_y14_data(params, source, destination, size) == kOk ? kOk
                                                                          : fail("transform_y14_data fail");
    case SRC_FMT_YUV422:
      return transform_yuv422_data(params, asBytes(source), asBytes(destination), size) == kOk
                 ? kOk
                 : fail("transform_yuv422_data fail");
    case SRC_FMT_YUV444:
    case SRC_FMT_RGB888:
    case SRC_FMT_BGR888:
      return transform_rgb_bgr_yuv444_data(asBytes(source), asBytes(destination), &size, &params) == kOk
                 ? kOk
                 : fail("transform_rgb_bgr_yuv444_data fail");
  }
  return fail("src format is invalid");
}

// Works on a copy of the job's size, which the transform may swap.
int transformFrame(Job job) {
  Params& params = job.params<Params>();
  const isp_module_handle_t& handle = job.handle();
  ImageSize size = job.size();
  kTransform.debug({"src_format = %d", job.step()}, params.src_format);
  const std::size_t bytes = size.count() * pixelBytes(params.src_format);
  // One byte count serves both buffers, since input and output have the same format and number of
  // pixels.
  if (overruns(handle.input_data, bytes) || overruns(handle.output_data, bytes)) {
    return fail({"frame buffer is too small", job.step()});
  }
  if (transform_according_src_format(params, handle.input_data, handle.output_data, size) != kOk) {
    fail({"transform_according_src_format fail", job.step()});
  }
  // The size after the turn, for readers of the output frame: a 640 by 512 input turned right is
  // recorded with width 512 and height 640.
  params.transform_dst_frame_info = {.height = size.height, .width = size.width};
  kTransform.debug({"priv_handle->transform_dst_frame_info.height = %d", job.step()}, size.height);
  kTransform.debug({"priv_handle->transform_dst_frame_info.width = %d", job.step()}, size.width);
  return kOk;
}

}  // namespace

int transform_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
                   std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg) {
  return kTransform.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int transform_destroy(isp_module_handle_t* handle) {
  return kTransform.destroy(handle);
}

// Uses the same table as the getter, but the module description with the setter's own wording.
int transform_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kTransformSetter.setParam(handle, {kParams}, id, value);
}

int transform_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kTransform.getParam(handle, {kParams}, id, value);
}

int transform_process(isp_module_handle_t* handle, int /*unused*/) {
  return kTransform.process(handle, transformFrame);
}

// Takes any three-byte format; RGB888 only stands for the pixel size and layout. `size` is updated
// on an odd turn. The frame path comes through here as well, so the state lock is also taken
// there.
int transform_rgb_bgr_yuv444_data(const std::uint8_t* source, std::uint8_t* destination, ImageSize* size,
                                  const transform_priv_handle_t* params) {
  if (source == nullptr || destination == nullptr || size == nullptr || params == nullptr)
    return fail("data is NULL");
  const StateLock lock;
  return applyState(*params, SRC_FMT_RGB888, source, destination, *size);
}

// `size` counts 16-bit samples, not bytes.
int y16_data_copy_src_to_dst(const std::uint16_t* source, std::uint16_t* destination, const ImageSize* size) {
  if (source == nullptr || destination == nullptr || size == nullptr) return fail("data is NULL");
  copySamples(source, destination, size->count());
  return kOk;
}

// The configuration is loaded before the handle is touched, so a failed load leaves the handle as
// it was.
int init_transform_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("transform");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  const Config config = Config::load();
  if (!config) return kFailed;

  Params& params = transform_priv_handle;
  transform_init(&transform_handle, 0, &params, &common_handle, input, output, nullptr, nullptr);
  // Read after transform_init, straight into the block the handle was given.
  config.section("transform", "transform_v1")
      .read({
          {"total_rotate_status", params.total_rotate_status},
          {"total_mirror_status", params.total_mirror_status},
          {"total_flip_status", params.total_flip_status},
          {"current_transform_type", params.current_transform_type, kTransformTypes},
          {"src_format", params.src_format, kSourceFormats},
      });
  return kOk;
}

int destroy_transform_handle() {
  return transform_destroy(&transform_handle);
}

}  // namespace talov7::isp
