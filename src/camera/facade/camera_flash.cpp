// The facade's big flash: transfers of any length, by the camera's own addresses.

#include <algorithm>

#include "camera/kit/session_controller.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

constexpr std::uint64_t kChunk = QVCameraController::kMaxTransferLength;

/// The kit adds the start of the vendor area again, so lower addresses wrap round and back.
std::uint64_t kitAddress(std::uint64_t address) {
  return address - QVCameraController::kVendorAreaAddress;
}

/// False unless all the bytes came. The kit's own read would fill a short answer up with zeros, which would
/// pass for calibration data.
bool readWholeChunk(std::uint64_t address, wire::Buffer chunk) {
  wire::Buffer received = chunk;
  const int code = QVSessionController::sharedController().bigFlashRead(address, received);
  return code == QVCameraErrorCode::success && received.size() == chunk.size();
}

/// A last odd byte stays.
void swapPairs(std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

std::optional<Data> TQISPCamera::bigFlashReadVendor(std::uint64_t address, std::uint64_t length,
                                                    ErrorOut error, bool deanSwitch) {
  std::vector<std::uint8_t> bytes;
  for (std::uint64_t offset = 0; offset < length; offset += kChunk) {
    bytes.resize(offset + std::min(kChunk, length - offset));
    if (!readWholeChunk(address + offset, wire::Buffer(bytes).subspan(offset))) {
      setError(error, Error{kFlashReadErrorDomain, kFlashReadErrorCode});
      return std::nullopt;
    }
  }
  if (deanSwitch) swapPairs(bytes);
  return Data::copyOf(bytes);
}

std::int64_t TQISPCamera::bigFlashWriteVendor(std::uint64_t address, const Data& data, ErrorOut error,
                                              bool deanSwitch) {
  std::vector<std::uint8_t> bytes(data.begin(), data.end());
  if (deanSwitch) swapPairs(bytes);

  for (std::uint64_t offset = 0; offset < bytes.size(); offset += kChunk) {
    const Data chunk(&bytes[offset], std::min(kChunk, bytes.size() - offset));
    std::optional<Error> failure;
    const int code = qvCameraController().bigFlashWriteVendor(kitAddress(address + offset), chunk, &failure);
    setError(error, failure);
    if (failure) {
      console::log("%s", failure->localizedDescription().c_str());
      return code;
    }
  }
  return QVCameraErrorCode::success;
}

std::int64_t TQISPCamera::bigFlashErase(std::uint64_t address, ErrorOut error) {
  return qvCameraController().bigFlashEraseVendorBlock(kitAddress(address), error);
}

}  // namespace talov7
