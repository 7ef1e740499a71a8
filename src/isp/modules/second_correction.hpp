#pragma once

#include "isp/core/module.hpp"
#include "talov7/isp/modules/second_correction.hpp"

namespace talov7::isp {

constexpr Module kSecondCorrection = {
    .algorithm = Algorithm::second_correction,
    .name = "second correction",
    .versions = 2,
    .buffers = Module::Buffers::none,
    .initWithoutData = "data is null",
    .processWithBadVersion = {"invalid version", kOk},
    .processWithoutData = {"data is null", kOk},
};

/// The two versions. Both first undo the frame's environment correction; a failure leaves `result` alone.
int correctTemperature(const second_correction_v0_priv_handle_t& params, float celsius, float& result);
int correctTemperature(const second_correction_priv_handle_t& params, float celsius, float& result);

}  // namespace talov7::isp
