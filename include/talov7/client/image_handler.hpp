#pragma once

#include <cstdint>
#include <memory>

#include "talov7/client/settings.hpp"
#include "talov7/kjpeg/accessors.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A record in which a host can gather what belongs to one shot. The four buffers are borrowed.
struct TQImageHandler {
  const std::uint16_t* solvedTempData = nullptr;
  const std::uint8_t* solvedIRData = nullptr;
  const std::uint16_t* originalTempData = nullptr;
  const std::uint8_t* originalIRData = nullptr;
  std::int32_t imageWidth = 0;
  std::int32_t imageHeight = 0;
  TQIRRotationType rotationType = TQIRRotationType::portrait;
  bool mirrorIR = false;
  std::shared_ptr<TQJPEGAllData> bean;
};

}  // namespace talov7
#pragma GCC visibility pop
