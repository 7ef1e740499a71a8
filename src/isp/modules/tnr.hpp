#pragma once

// What the files of the temporal noise reduction share.

#include <cstdint>
#include <span>

#include "isp/core/config.hpp"
#include "isp/core/module.hpp"
#include "talov7/isp/modules/tnr.hpp"

namespace talov7::isp {

inline constexpr Module kTnr = {
    .algorithm = Algorithm::tnr,
    .name = "tnr",
    .versions = 2,
    .callsBack = true,
    .paramWithBadVersion = "version is out of range!",
    .getEchoesId = Module::Echo::always,
};

/// Reads the settings of version 1. The weights go where `pixel` points, which has room for `capacity` of
/// them in each list. Afterwards both windows are sound: odd sides, and a full list that fits. An unsound
/// window is reported under the name of the set-up that reads it.
void readTemporalSettings(const Config& config, Temporal_horizontal_band_correction& band,
                          Temporal_pixel_correction& pixel, std::size_t capacity, Where where = Where());

}  // namespace talov7::isp
