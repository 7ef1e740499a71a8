#pragma once

// The inner side of the process-wide records. The caller holds the `StateLock`.

#include <cstddef>
#include <span>

#include "talov7/isp/core/records.hpp"
#include "talov7/isp/isp_client_configer.hpp"

namespace talov7::isp {

inline void registerModule(Slot slot, isp_module_handle_t& handle) {
  isp_handle[static_cast<std::size_t>(slot)] = &handle;
}

/// Null before the first set-up, and an emptied handle after a release.
inline isp_module_handle_t* moduleAt(Slot slot) {
  return static_cast<isp_module_handle_t*>(isp_handle[static_cast<std::size_t>(slot)]);
}

/// Whether the module was installed and has not been destroyed since.
inline bool isSetUp(const isp_module_handle_t& handle) {
  return handle.priv_handle != nullptr && handle.common_handle != nullptr;
}

/// The number of samples of the image window.
inline std::size_t imageSamples() {
  return common_handle.size().count();
}

/// The image that a frame buffer holds.
template <typename T>
std::span<T> imageAt(T* buffer) {
  return {buffer, buffer != nullptr ? imageSamples() : 0};
}

/// Whether `buffer` is one of the records' image buffers and has no room for so many bytes. A caller's own
/// buffer is the caller's to size.
bool overruns(const void* buffer, std::size_t bytes);

/// Fills `file_path` with copies of the configuration's paths.
void installPaths(const TQISPClientConfiger& configer);

/// The entry of `file_path`; empty when there is none.
Path pathOf(File file);

/// Builds `file_path`, the frame buffers and `common_handle`, and registers the latter. False when the
/// geometry is not that of any sensor or there is no memory.
[[nodiscard]] bool buildRecords(const TQISPClientConfiger& configer);

}  // namespace talov7::isp
